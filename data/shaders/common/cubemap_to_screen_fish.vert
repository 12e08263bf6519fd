// Cube map to screen, vertex stage: a full-screen quad placed by mvp (the identity for the fisheye
// pass); the texture coordinate 0..1 across the picture goes on to the fragment stage.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord0;

uniform mat4 mvp;

out vec2 v_texcoord;

void main() {
    v_texcoord = texcoord0;
    gl_Position = mvp * position;
}
