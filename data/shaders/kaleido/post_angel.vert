// "angel_post", vertex stage: the full-screen quad arrives in clip space with its texture coordinate.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord;

out vec2 v_uv;

void main() {
    v_uv = texcoord;
    gl_Position = position;
}
