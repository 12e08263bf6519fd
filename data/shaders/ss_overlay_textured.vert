// Screen-space overlay, vertex stage: the rectangle's corners arrive in clip space and pass through;
// the texture coordinate runs 0..1 across the rectangle, so the whole overlay picture fills it.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord0;

out vec2 v_texcoord;

void main() {
    v_texcoord = texcoord0;
    gl_Position = position;
}
