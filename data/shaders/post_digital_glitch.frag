// Blocky digital glitch: the frame is cut into blocks of 32x16 pixels; with a chance that grows with
// parms.x a block is moved sideways and has its colour channels pulled apart, as a damaged video
// stream would. parms.y picks the pattern (whole steps give new patterns); parms.x 0 changes nothing.
uniform vec4 parms; // x: strength 0..1, y: pattern
uniform sampler2D tex0;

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

float random01(uvec2 cell, uint seed) {
    return float(mixBits(cell.x ^ mixBits(cell.y ^ mixBits(seed))) >> 8) * (1.0 / 16777216.0);
}

void main() {
    vec4 colour = texture(tex0, v_texcoord);
    float strength = clamp(parms.x, 0.0, 1.0);
    vec2 size = vec2(textureSize(tex0, 0));
    uvec2 block = uvec2(floor(v_texcoord * size / vec2(32.0, 16.0)));
    uint seed = uint(int(floor(parms.y)) + 1024);
    if (random01(block, seed) >= 0.5 * strength) {
        fragColor = colour;
        return;
    }
    float move = (random01(block, seed ^ 0x2545f491u) - 0.5) * 0.25 * strength;
    vec2 split = vec2(random01(block, seed ^ 0x9e3779b9u) * 12.0 * strength / size.x, 0.0);
    vec2 uv = vec2(fract(v_texcoord.x + move), v_texcoord.y);
    vec4 moved = texture(tex0, uv);
    fragColor = vec4(texture(tex0, uv + split).r, moved.g, texture(tex0, uv - split).b, moved.a);
}
