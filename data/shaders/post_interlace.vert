// Vertex stage of the interlace: the full-screen quad and its texture coordinate; lines are counted in
// the fragment stage.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord;

out vec2 v_uv;

void main() {
    v_uv = texcoord;
    gl_Position = position;
}
