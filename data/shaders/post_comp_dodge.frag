// Colour dodge compositing: base / (1 - over), clamped to white, so bright parts of the over layer
// burn out the base while black leaves it alone. The divisor is kept above zero so white over white
// or black gives a defined result (white, black). The base is tex_under weighted by opasity.y; the
// blend is mixed in by opasity.x. Alpha stays the base's.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec3 over = texture(tex_over, v_texcoord).rgb;
    vec4 base = clamp(texture(tex_under, v_texcoord) * opasity.y, 0.0, 1.0);
    vec3 dodged = min(base.rgb / max(1.0 - over, 1.0e-5), 1.0);
    fragColor = vec4(mix(base.rgb, dodged, opasity.x), base.a);
}
