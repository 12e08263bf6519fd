// Vertex stage of the colour offset (chromatic aberration): the full-screen quad and its texture
// coordinate. The quad arrives in clip space, so it is passed through untouched.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord;

out vec2 v_uv;

void main() {
    v_uv = texcoord;
    gl_Position = position;
}
