// greets_tower: the towers' frames, each placed by its node matrix "modelmat" (normals by its
// inverse transpose "modelmatIT"). Attributes: 0 position, 1 normal.
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 normal;

uniform mat4 vp;
uniform mat4 modelmat;
uniform mat4 modelmatIT;

out vec3 v_world;
out vec3 v_normal;
flat out vec3 v_eye;

void main() {
    vec4 world = modelmat * vec4(position.xyz, 1.0);
    v_world = world.xyz;
    v_normal = (modelmatIT * vec4(normal, 0.0)).xyz;
    vec4 eye = inverse(vp) * vec4(0.0, 0.0, 1.0, 0.0);
    v_eye = eye.xyz / eye.w;
    gl_Position = vp * world;
}
