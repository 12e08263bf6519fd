// Vignette: tex_under times the vignette picture (tex_over), mixed in by opasity.x; values above 1
// deepen the edges further. The vignette carries a little noise against banding; shifting it by a
// whole texel or two on each film frame (24 per second of time_s) keeps that noise from standing
// still on screen. Alpha stays the under layer's.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform vec4 opasity;
uniform vec4 time_s;

in vec2 v_texcoord;

out vec4 fragColor;

uint scramble(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

void main() {
    uint frame = scramble(uint(max(time_s.x, 0.0) * 24.0));
    vec2 shift = vec2(float(frame & 3u), float((frame >> 2) & 3u)) - 2.0;
    vec3 vignette = texture(tex_over, v_texcoord + shift / vec2(textureSize(tex_over, 0))).rgb;
    vec4 base = texture(tex_under, v_texcoord) * opasity.y;
    vec3 darkened = mix(base.rgb, base.rgb * vignette, opasity.x);
    fragColor = vec4(max(darkened, 0.0), clamp(base.a, 0.0, 1.0));
}
