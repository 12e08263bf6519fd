// Light strips and texts, vertex stage: placed by mvp; the world position drifts a shimmer along
// the strips, and the clip position carries the distance for the fog.
layout(location = 0) in vec4 position;

uniform mat4 mvp;
uniform mat4 modelmat;

out vec3 v_world;
out vec3 v_clip;

void main() {
    v_world = (modelmat * position).xyz;
    gl_Position = mvp * position;
    v_clip = gl_Position.xyw;
}
