// Debug geometry (boxes, lines, markers): only the position matters, placed with mvp.
layout(location = 0) in vec4 position;

uniform mat4 mvp;

void main() {
    gl_Position = mvp * position;
}
