// Screen compositing: 1 - (1 - over)(1 - base), which brightens like adding light but can never pass
// white. The base is tex_under weighted by opasity.y; the blend is mixed in by opasity.x, which
// amounts to screening with the over layer scaled by opasity.x. Alpha stays the base's.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec3 over = texture(tex_over, v_texcoord).rgb;
    vec4 base = clamp(texture(tex_under, v_texcoord) * opasity.y, 0.0, 1.0);
    vec3 screened = 1.0 - (1.0 - over) * (1.0 - base.rgb);
    fragColor = vec4(mix(base.rgb, screened, opasity.x), base.a);
}
