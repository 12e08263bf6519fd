// Levels in 0..255 units: the input range [in black, in white] is stretched to 0..1, bent by the
// gamma (above 1 lifts the midtones, as in image editors) and mapped onto [out black, out white]. A
// dither below half an 8-bit step hides the bands a strong stretch would open, yet leaves an
// identity mapping exact. Alpha passes through.
uniform sampler2D tex0;
uniform vec4 levels_inout; // in black, in white, out black, out white
uniform vec4 gamma;        // x: gamma
uniform vec4 time_s;       // x: time, seeds the dither

in vec2 v_uv;

out vec4 fragColor;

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
    vec4 colour = texture(tex0, v_uv);
    float inRange = max(levels_inout.y - levels_inout.x, 1.0e-3);
    vec3 level = clamp((colour.rgb * 255.0 - levels_inout.x) / inRange, 0.0, 1.0);
    level = pow(level, vec3(1.0 / max(gamma.x, 1.0e-3)));
    vec3 mapped = (levels_inout.z + level * (levels_inout.w - levels_inout.z)) / 255.0;
    float noise = random01(uvec2(gl_FragCoord.xy), floatBitsToUint(time_s.x)) - 0.5;
    fragColor = vec4(mapped + noise * (0.9 / 255.0), colour.a);
}
