// Vertex stage shared by the compositing programs (and the glitch and vignette ones): clip-space
// quad through, one texture coordinate for all the layers, since they cover the same frame.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord0;

out vec2 v_texcoord;

void main() {
    v_texcoord = texcoord0;
    gl_Position = position;
}
