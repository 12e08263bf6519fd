// Luminance sharpening: the pixel's luma is pushed away from the mean of its eight neighbours
// (sharpen.z texels away) by sharpen.x, and the difference is added to all three channels alike, so
// edges gain contrast without colour fringes. Then sharpen.w moves the colour toward grey and
// sharpen.y adds a fine, moving grain. (0, 0, any, 0) leaves the image as it is.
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

float lumaAt(vec2 uv) { return dot(texture(tex0, uv).rgb, kLuma); }

void main() {
    vec4 colour = texture(tex0, v_uv);
    vec2 d = sharpen.z * texelsize.zw;
    float edges = lumaAt(v_uv + vec2(d.x, 0.0)) + lumaAt(v_uv - vec2(d.x, 0.0)) +
                  lumaAt(v_uv + vec2(0.0, d.y)) + lumaAt(v_uv - vec2(0.0, d.y));
    float corners = lumaAt(v_uv + d) + lumaAt(v_uv - d) + lumaAt(v_uv + vec2(d.x, -d.y)) +
                    lumaAt(v_uv + vec2(-d.x, d.y));
    // Edge neighbours count twice the corners: a rounder kernel than a plain 3x3 box.
    float neighbours = (2.0 * edges + corners) / 12.0;
    float luma = dot(colour.rgb, kLuma);
    vec3 sharp = colour.rgb + sharpen.x * (luma - neighbours);
    vec3 graded = mix(sharp, vec3(dot(sharp, kLuma)), clamp(sharpen.w, 0.0, 1.0));

    uvec2 pixel = uvec2(gl_FragCoord.xy);
    uint seed = floatBitsToUint(time_s.x);
    float grain = random01(pixel, seed) + random01(pixel, seed ^ 0x9e3779b9u) - 1.0;
    fragColor = vec4(graded + grain * sharpen.y, colour.a);
}
