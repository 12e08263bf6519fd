// One-directional streak blur: 16 taps spread over blurdir texels either side of the pixel, each
// pushed along the line by a per-pixel random fraction of the tap spacing, so long, sparse kernels
// give fine noise instead of ghost copies. Weights fall off exponentially from the centre, keeping a
// bright core with long tails; nothing moves across the direction.
uniform sampler2D tex0;
uniform vec4 blurdir; // xy: half-length and direction of the streak, in texels
uniform vec4 tex0siz; // width, height, 1 / width, 1 / height
uniform vec4 time_s;  // x: time, seeds the jitter

in vec2 v_uv;

out vec4 fragColor;

const int kTaps = 16;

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
    vec2 span = blurdir.xy * tex0siz.zw;
    float jitter = random01(uvec2(gl_FragCoord.xy), floatBitsToUint(time_s.x));
    vec4 sum = vec4(0.0);
    float weightSum = 0.0;
    for (int i = 0; i < kTaps; ++i) {
        // t runs over (-1, 1), one random-phased sample in each of kTaps equal cells.
        float t = (float(i) + jitter) * (2.0 / float(kTaps)) - 1.0;
        float w = exp(-3.0 * abs(t));
        sum += w * texture(tex0, v_uv + span * t);
        weightSum += w;
    }
    fragColor = sum / weightSum;
}
