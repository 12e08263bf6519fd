// Stair steps, vertex stage: one step placed by its model matrix; world position and normal go on
// for lighting and fog.
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord0;

uniform mat4 mvp;
uniform mat4 modelmat;
uniform mat4 modelmatIT;

out vec3 v_world;
out vec3 v_normal;
out vec2 v_texcoord;

void main() {
    v_world = (modelmat * position).xyz;
    v_normal = (modelmatIT * vec4(normal, 0.0)).xyz;
    v_texcoord = texcoord0;
    gl_Position = mvp * position;
}
