// Ray-march pass, vertex stage: a full-screen quad in clip space; the fragment stage builds the ray
// from the texture coordinate.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord0;

out vec2 v_texcoord;

void main() {
    v_texcoord = texcoord0;
    gl_Position = position;
}
