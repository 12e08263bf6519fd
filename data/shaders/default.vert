// The general textured program's vertex stage: places the vertex with mvp and hands the first
// texture coordinate to the fragment stage. The registry prepends the "#version" line.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord0;

uniform mat4 mvp;

out vec2 v_texcoord;

void main() {
    v_texcoord = texcoord0;
    gl_Position = mvp * position;
}
