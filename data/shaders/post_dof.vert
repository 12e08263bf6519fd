// Vertex stage of the depth of field: the full-screen quad and its texture coordinate, shared by the
// colour and the depth texture.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord;

out vec2 v_uv;

void main() {
    v_uv = texcoord;
    gl_Position = position;
}
