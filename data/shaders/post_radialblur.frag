// Radial (zoom) blur toward the frame's centre: 24 samples along the line from the pixel toward the
// centre, over dist of the distance to it, averaged. A per-pixel random phase along that line turns
// the gaps between samples into fine noise. dist 0 leaves the image as it is.
uniform sampler2D tex0;
uniform vec4 time_s; // x: time, seeds the jitter
uniform vec4 dist;   // x: share of the distance to the centre that is blurred over, 0 to 1

in vec2 v_uv;

out vec4 fragColor;

const int kSamples = 24;

uint mixBits(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float random01(uvec2 pixel, uint seed) {
    return float(mixBits(pixel.x ^ mixBits(pixel.y ^ mixBits(seed))) >> 8) * (1.0 / 16777216.0);
}

void main() {
    vec4 centre = texture(tex0, v_uv);
    if (dist.x <= 0.0) {
        fragColor = centre;
        return;
    }
    vec2 toCentre = vec2(0.5) - v_uv;
    float phase = random01(uvec2(gl_FragCoord.xy), floatBitsToUint(time_s.x));
    vec4 sum = vec4(0.0);
    for (int i = 0; i < kSamples; ++i) {
        float t = (float(i) + phase) / float(kSamples);
        sum += texture(tex0, v_uv + toCentre * (t * dist.x));
    }
    // The colour is blurred; the alpha stays the pixel's own.
    fragColor = vec4(sum.rgb / float(kSamples), centre.a);
}
