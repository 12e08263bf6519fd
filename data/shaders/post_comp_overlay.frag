// Overlay compositing: the over layer lightens the light parts of the base and darkens its dark
// parts, so the base keeps its contrast. The base is tex_under weighted by opasity.y; the blend is
// mixed in by opasity.x. Alpha stays the base's: an overlay changes tone, not coverage.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec3 over = texture(tex_over, v_texcoord).rgb;
    vec4 base = clamp(texture(tex_under, v_texcoord) * opasity.y, 0.0, 1.0);
    vec3 darkened = 2.0 * over * base.rgb;
    vec3 lightened = 1.0 - 2.0 * (1.0 - over) * (1.0 - base.rgb);
    vec3 blended = mix(darkened, lightened, step(0.5, base.rgb));
    fragColor = vec4(mix(base.rgb, blended, opasity.x), base.a);
}
