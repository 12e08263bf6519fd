// Vertex stage of the barrel distortion: the full-screen quad and its texture coordinate; the lens
// mapping is done per pixel, where it stays exact near the edges.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord;

out vec2 v_uv;

void main() {
    v_uv = texcoord;
    gl_Position = position;
}
