// Vertex stage of both directional blurs (dir_blur and dir_blur_rnd): the full-screen quad with its
// texture coordinate; every tap offset is worked out per pixel in the fragment stage.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord;

out vec2 v_uv;

void main() {
    v_uv = texcoord;
    gl_Position = position;
}
