// Modulate compositing: over times base, which darkens by the over layer as through a filter; white
// leaves the base alone. The base is tex_under weighted by opasity.y; the product is mixed in by
// opasity.x. Alpha stays the base's: a filter changes tone, not coverage.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec3 over = texture(tex_over, v_texcoord).rgb;
    vec4 base = clamp(texture(tex_under, v_texcoord) * opasity.y, 0.0, 1.0);
    fragColor = vec4(mix(base.rgb, over * base.rgb, opasity.x), base.a);
}
