// Alpha-tested copy, fragment stage: the texel as it is, except where the picture holds nothing (no
// colour and no alpha): those pixels are left out, so a scene drawn below shows through there.
uniform sampler2D tex0;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec4 texel = texture(tex0, v_texcoord);
    if (max(max(texel.r, texel.g), max(texel.b, texel.a)) < 1.0 / 255.0) {
        discard;
    }
    fragColor = texel;
}
