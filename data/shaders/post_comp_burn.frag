// Colour burn compositing: 1 - (1 - base) / over, clamped to black, so dark parts of the over layer
// deepen the base while white leaves it alone. The divisor is kept above zero so black over layers
// give black and a white base stays white. The base is tex_under weighted by opasity.y; the blend is
// mixed in by opasity.x. Alpha stays the base's.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec3 over = texture(tex_over, v_texcoord).rgb;
    vec4 base = clamp(texture(tex_under, v_texcoord) * opasity.y, 0.0, 1.0);
    vec3 burnt = max(1.0 - (1.0 - base.rgb) / max(over, 1.0e-5), 0.0);
    fragColor = vec4(mix(base.rgb, burnt, opasity.x), base.a);
}
