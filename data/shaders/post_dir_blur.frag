// Separable Gaussian blur along blurdir, in texels: amount 1 is a sigma of 1.5 texels and the sigma
// grows linearly with the amount. Taps lie a texel apart out to three sigmas (up to 48 per side, then
// spread evenly), so even wide glows stay smooth; a dither below half an 8-bit step keeps their long,
// dark gradients from banding without moving a flat area off its level.
uniform sampler2D tex0;
uniform vec4 blurdir; // xy: direction scaled by the amount
uniform vec4 tex0siz; // width, height, 1 / width, 1 / height
uniform vec4 time_s;  // x: time, seeds the dither

in vec2 v_uv;

out vec4 fragColor;

const int kMaxTapsPerSide = 48;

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
    float amount = length(blurdir.xy);
    vec4 centre = texture(tex0, v_uv);
    if (amount <= 0.0) {
        fragColor = centre;
        return;
    }
    float sigma = 1.5 * amount;
    float reach = 3.0 * sigma;
    // Whole-texel spacing while the cap allows, so each pair of neighbouring taps can be read as one
    // bilinear fetch placed between them by their weights: half the fetches for the same kernel.
    int taps = int(min(ceil(reach), float(kMaxTapsPerSide)));
    float spacing = max(reach / float(kMaxTapsPerSide), 1.0);
    vec2 stepUv = blurdir.xy / amount * spacing * tex0siz.zw;
    float falloff = -0.5 * spacing * spacing / (sigma * sigma);

    vec4 sum = centre;
    float weightSum = 1.0;
    for (int i = 1; i <= taps; i += 2) {
        float near = float(i);
        float far = near + 1.0;
        float wNear = exp(falloff * near * near);
        float wFar = i < taps ? exp(falloff * far * far) : 0.0;
        float w = wNear + wFar;
        vec2 offset = stepUv * ((near * wNear + far * wFar) / w);
        sum += w * (texture(tex0, v_uv + offset) + texture(tex0, v_uv - offset));
        weightSum += 2.0 * w;
    }
    vec4 blurred = sum / weightSum;
    float noise = random01(uvec2(gl_FragCoord.xy), floatBitsToUint(time_s.x)) - 0.5;
    blurred.rgb += noise * (0.9 / 255.0);
    fragColor = blurred;
}
