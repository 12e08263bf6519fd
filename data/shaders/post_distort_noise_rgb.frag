// Noise distortion per colour channel: each of red, green and blue is read through its own smooth,
// drifting value-noise displacement of up to distval.x pixels, so edges wobble and split into colour
// fringes. distval.y is the noise frequency (features about 64 / distval.y pixels wide).
uniform sampler2D tex0;
uniform vec4 time;     // x: time, drifts the noise
uniform vec4 tex0siz;  // width, height, 1 / width, 1 / height
uniform vec4 distval;  // x: displacement in pixels, y: noise frequency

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

float lattice(ivec2 cell, uint seed) {
    return float(mixBits(uint(cell.x) ^ mixBits(uint(cell.y) ^ mixBits(seed))) >> 8) * (1.0 / 16777216.0);
}

// Smoothly interpolated lattice noise in -1..1.
float valueNoise(vec2 p, uint seed) {
    vec2 base = floor(p);
    vec2 f = p - base;
    f = f * f * (3.0 - 2.0 * f);
    ivec2 c = ivec2(base);
    float a = lattice(c, seed);
    float b = lattice(c + ivec2(1, 0), seed);
    float d = lattice(c + ivec2(0, 1), seed);
    float e = lattice(c + ivec2(1, 1), seed);
    return mix(mix(a, b, f.x), mix(d, e, f.x), f.y) * 2.0 - 1.0;
}

vec2 displacement(vec2 p, uint seed) {
    return vec2(valueNoise(p, seed), valueNoise(p + vec2(17.3, 41.9), seed ^ 0x68bc21ebu));
}

void main() {
    vec2 p = v_uv * tex0siz.xy * (distval.y / 64.0) + vec2(0.31, 0.17) * time.x;
    vec2 toUv = distval.x * tex0siz.zw;
    float red = texture(tex0, v_uv + displacement(p, 11u) * toUv).r;
    vec4 green = texture(tex0, v_uv + displacement(p, 23u) * toUv);
    float blue = texture(tex0, v_uv + displacement(p, 37u) * toUv).b;
    fragColor = vec4(red, green.g, blue, green.a);
}
