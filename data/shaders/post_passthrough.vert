// Full-screen copy, vertex stage: the quad already arrives in clip space, so the position passes
// through unchanged and the texture coordinate (0..1, or 0..(u, v) for a scaled copy) goes on to
// the fragment stage.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord0;

out vec2 v_texcoord;

void main() {
    v_texcoord = texcoord0;
    gl_Position = position;
}
