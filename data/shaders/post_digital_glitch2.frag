// Scan-line glitch: bands of lines of varying height tear sideways, a band more often and further the
// larger glitch is, with a new pattern about fifteen times a second, and red and blue split apart
// across the whole frame. glitch 0 leaves the image exactly as it is.
uniform vec4 time_s; // x: time
uniform vec4 glitch; // x: amount, 0 to 1 for the usual range
uniform sampler2D tex;

in vec2 v_texcoord;

out vec4 fragColor;

uint mixBits(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float random01(uint a, uint b) { return float(mixBits(a ^ mixBits(b)) >> 8) * (1.0 / 16777216.0); }

void main() {
    float amount = max(glitch.x, 0.0);
    if (amount <= 0.0) {
        fragColor = texture(tex, v_texcoord);
        return;
    }
    vec2 size = vec2(textureSize(tex, 0));
    uint frame = uint(max(floor(time_s.x * 15.0), 0.0));
    // Two band sizes on top of each other give tears of uneven height.
    float line = floor(v_texcoord.y * size.y);
    uint coarse = uint(floor(line / 24.0));
    uint fine = uint(floor(line / 5.0));
    float tear = 0.0;
    if (random01(coarse, frame) < 0.3 * amount) {
        tear += (random01(coarse, frame ^ 0x68e31da4u) - 0.5) * 0.2 * amount;
    }
    if (random01(fine, frame ^ 0xb5297a4du) < 0.15 * amount) {
        tear += (random01(fine, frame ^ 0x1b56c4e9u) - 0.5) * 0.06 * amount;
    }
    vec2 uv = vec2(fract(v_texcoord.x + tear), v_texcoord.y);
    vec2 split = vec2(6.0 * amount / size.x, 0.0);
    vec4 colour = texture(tex, uv);
    fragColor = vec4(texture(tex, uv + split).r, colour.g, texture(tex, uv - split).b, colour.a);
}
