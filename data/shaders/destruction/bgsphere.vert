// bgsphere: the sky, a sphere seen from inside, scaled by "modelmat" around the scene.
// Attributes: 0 position, 2 texture coordinates.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord0;

uniform mat4 modelmat;
uniform mat4 vp;

out vec2 v_uv;
out vec3 v_direction;

void main() {
    vec4 world = modelmat * position;
    v_uv = texcoord0;
    v_direction = normalize(position.xyz);
    gl_Position = vp * world;
}
