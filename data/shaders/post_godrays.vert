// Vertex stage of the god rays: the full-screen quad and its texture coordinate; the march toward the
// light happens per pixel.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord;

out vec2 v_uv;

void main() {
    v_uv = texcoord;
    gl_Position = position;
}
