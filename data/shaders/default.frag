// The general textured program's fragment stage: the texture tinted by a colour, so a white texture
// gives the flat colour and a white colour the plain texture.
uniform sampler2D tex;
uniform vec4 color;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    fragColor = texture(tex, v_texcoord) * color;
}
