// Per-channel sharpening: each of red, green and blue is pushed away from the mean of its eight
// neighbours (sharpen.z texels away) by sharpen.x, crisper than the luminance version at the price of
// colour fringes. Then sharpen.w moves the colour toward grey and sharpen.y adds a fine, moving
// grain. (0, 0, any, 0) leaves the image as it is.
uniform vec4 sharpen;   // x: strength, y: grain amount, z: sample distance in texels, w: share of grey
uniform sampler2D tex0;
uniform vec4 time_s;    // x: time, moves the grain
uniform vec4 texelsize; // width, height, 1 / width, 1 / height

in vec2 v_uv;

out vec4 fragColor;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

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

vec3 at(vec2 uv) { return texture(tex0, uv).rgb; }

void main() {
    vec4 colour = texture(tex0, v_uv);
    vec2 d = sharpen.z * texelsize.zw;
    vec3 edges = at(v_uv + vec2(d.x, 0.0)) + at(v_uv - vec2(d.x, 0.0)) + at(v_uv + vec2(0.0, d.y)) +
                 at(v_uv - vec2(0.0, d.y));
    vec3 corners = at(v_uv + d) + at(v_uv - d) + at(v_uv + vec2(d.x, -d.y)) + at(v_uv + vec2(-d.x, d.y));
    vec3 neighbours = (2.0 * edges + corners) / 12.0;
    vec3 sharp = colour.rgb + sharpen.x * (colour.rgb - neighbours);
    vec3 graded = mix(sharp, vec3(dot(sharp, kLuma)), clamp(sharpen.w, 0.0, 1.0));

    uvec2 pixel = uvec2(gl_FragCoord.xy);
    uint seed = floatBitsToUint(time_s.x);
    float grain = random01(pixel, seed) + random01(pixel, seed ^ 0x9e3779b9u) - 1.0;
    fragColor = vec4(graded + grain * sharpen.y, colour.a);
}
