// One-directional streak blur: up to 12 taps spread over blurdir texels either side of the pixel, each
// pushed along the line by a per-pixel random fraction of the tap spacing, so long, sparse kernels
// give fine noise instead of ghost copies. Short streaks take fewer taps (no closer than a quarter of a
// texel, at least four), since more would only read the same texels again. Weights fall off
// exponentially from the centre, keeping a bright core with long tails; nothing moves across the
// direction. The colour is blurred; the alpha stays the pixel's own. The taps go four to a loop step:
// each step of a loop with a varying count has a fixed cost on a CPU rasteriser.
uniform sampler2D tex0;
uniform vec4 blurdir; // xy: half-length and direction of the streak, in texels
uniform vec4 tex0siz; // width, height, 1 / width, 1 / height
uniform vec4 time_s;  // x: time, seeds the jitter

in vec2 v_uv;

out vec4 fragColor;

const int kMaxTaps = 12;
const int kTapsPerStep = 4;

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
    ivec2 last = ivec2(tex0siz.xy) - 1;
    float alpha = texelFetch(tex0, clamp(ivec2(v_uv * vec2(last + 1)), ivec2(0), last), 0).a;
    vec2 span = blurdir.xy * tex0siz.zw;
    int taps = kTapsPerStep * int(clamp(ceil(length(blurdir.xy)), 1.0, float(kMaxTaps / kTapsPerStep)));
    float cell = 2.0 / float(taps);
    float jitter = random01(uvec2(gl_FragCoord.xy), floatBitsToUint(time_s.x));
    // t runs over (-1, 1), one random-phased sample in each of the equal cells; the weight
    // exp(-3 |t|) is the smaller of exp(3 t) and exp(-3 t), both kept up to date by one product a tap.
    float t = jitter * cell - 1.0;
    float rising = exp(3.0 * t);
    float falling = 1.0 / rising;
    float up = exp(3.0 * cell);
    float down = 1.0 / up;
    vec3 sum = vec3(0.0);
    float weightSum = 0.0;
    for (int first = 0; first < taps; first += kTapsPerStep) {
        for (int j = 0; j < kTapsPerStep; ++j) {
            float w = min(rising, falling);
            sum += w * texture(tex0, v_uv + span * t).rgb;
            weightSum += w;
            t += cell;
            rising *= up;
            falling *= down;
        }
    }
    fragColor = vec4(sum / weightSum, alpha);
}
