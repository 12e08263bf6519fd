// Separable Gaussian blur along blurdir, in texels: amount 1 is a sigma of 1.5 texels and the sigma
// grows linearly with the amount. Taps lie a texel apart out to three sigmas (up to 48 per side, then
// a whole number of texels apart), so even wide glows stay smooth; a dither below half an 8-bit step
// keeps their long, dark gradients from banding without moving a flat area off its level. The alpha
// stays the pixel's own.
// Written for a CPU rasteriser as much as for a GPU: taps are whole-texel reads (several times cheaper
// there than bilinear ones), the weights come from a recurrence instead of an exponential per tap, and
// the taps go five to a loop step (all of amount 1 in one), since each step of a loop with a varying
// count has a fixed cost.
uniform sampler2D tex0;
uniform vec4 blurdir; // xy: direction scaled by the amount
uniform vec4 tex0siz; // width, height, 1 / width, 1 / height
uniform vec4 time_s;  // x: time, seeds the dither

in vec2 v_uv;

out vec4 fragColor;

const int kMaxTapsPerSide = 48;
const int kTapsPerStep = 5;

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
    ivec2 pixel = clamp(ivec2(v_uv * vec2(last + 1)), ivec2(0), last);
    vec4 centre = texelFetch(tex0, pixel, 0);
    float amount = length(blurdir.xy);
    if (amount <= 0.0) {
        fragColor = centre;
        return;
    }
    float sigma = 1.5 * amount;
    float reach = 3.0 * sigma;
    float stride = ceil(reach / float(kMaxTapsPerSide));
    int taps = int(ceil(reach / stride));
    vec2 strideTexels = blurdir.xy / amount * stride;
    // exp(falloff k^2) for k = 1, 2, ...: each weight is the last times a ratio that itself grows by
    // exp(2 falloff).
    float falloff = -0.5 * stride * stride / (sigma * sigma);
    float weight = exp(falloff);
    float ratio = exp(3.0 * falloff);
    float growth = exp(2.0 * falloff);

    vec4 sum = centre;
    float weightSum = 1.0;
    for (int first = 1; first <= taps; first += kTapsPerStep) {
        for (int j = 0; j < kTapsPerStep; ++j) {
            int k = first + j;
            float w = k <= taps ? weight : 0.0;
            ivec2 offset = ivec2(round(strideTexels * float(k)));
            sum += w * (texelFetch(tex0, clamp(pixel + offset, ivec2(0), last), 0) +
                        texelFetch(tex0, clamp(pixel - offset, ivec2(0), last), 0));
            weightSum += 2.0 * w;
            weight *= ratio;
            ratio *= growth;
        }
    }
    vec3 blurred = sum.rgb / weightSum;
    float noise = random01(uvec2(gl_FragCoord.xy), floatBitsToUint(time_s.x)) - 0.5;
    fragColor = vec4(blurred + noise * (0.9 / 255.0), centre.a);
}
