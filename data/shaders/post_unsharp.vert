// Vertex stage of the unsharp mask: the full-screen quad and its texture coordinate, shared by the
// sharp input and its blurred eighth-size copy.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord;

out vec2 v_uv;

void main() {
    v_uv = texcoord;
    gl_Position = position;
}
