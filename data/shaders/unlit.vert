// unlit: flat-coloured geometry for the loading screen (progress bar and fade).
// Attributes: 0 position; uniform "mvp" places it.
layout(location = 0) in vec4 position;

uniform mat4 mvp;

void main() {
    gl_Position = mvp * position;
}
