// Disc (bokeh) blur: 40 taps spread evenly over a disc of radius.x pixels on a sunflower spiral,
// turned by a random angle per pixel so the pattern dissolves into noise instead of repeating; bright
// taps weigh a little more, so highlights open into discs. radius 0 leaves the image as it is.
uniform sampler2D tex0;
uniform vec4 tex0siz; // width, height, 1 / width, 1 / height
uniform vec4 radius;  // x: radius in pixels

in vec2 v_uv;

out vec4 fragColor;

const int kTaps = 40;
const float kGoldenAngle = 2.39996323;

uint mixBits(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

void main() {
    vec4 centre = texture(tex0, v_uv);
    if (radius.x < 0.5) {
        fragColor = centre;
        return;
    }
    uvec2 pixel = uvec2(gl_FragCoord.xy);
    float turn = float(mixBits(pixel.x ^ mixBits(pixel.y)) >> 8) * (6.28318531 / 16777216.0);
    vec4 sum = vec4(0.0);
    float weightSum = 0.0;
    for (int i = 0; i < kTaps; ++i) {
        float fi = float(i) + 0.5;
        float r = radius.x * sqrt(fi / float(kTaps));
        float angle = fi * kGoldenAngle + turn;
        vec4 tap = texture(tex0, v_uv + vec2(cos(angle), sin(angle)) * r * tex0siz.zw);
        float w = 1.0 + 2.0 * dot(tap.rgb, vec3(0.299, 0.587, 0.114));
        sum += w * tap;
        weightSum += w;
    }
    // The colour is blurred; the alpha stays the pixel's own.
    fragColor = vec4(sum.rgb / weightSum, centre.a);
}
