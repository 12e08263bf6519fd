// Clamped copy, vertex stage: clip-space quad through, texture coordinates 0..(u, v) on to the
// fragment stage, which does the clamping.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord0;

out vec2 v_texcoord;

void main() {
    v_texcoord = texcoord0;
    gl_Position = position;
}
