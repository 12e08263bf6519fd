// God rays by radial sampling: from each pixel 48 samples march toward the light at the frame's
// centre, each keeping only the bright part of what it reads and fading with the distance marched;
// their sum is added as shafts of light, scaled by multiplier (0 leaves the image as it is). A
// per-pixel random start along the march turns the sampling steps into fine noise instead of rings.
uniform sampler2D tex0;
uniform vec4 tex0siz;    // width, height, 1 / width, 1 / height
uniform vec4 time_s;     // x: time, seeds the start jitter
uniform vec4 multiplier; // x: ray strength

in vec2 v_uv;

out vec4 fragColor;

const int kSamples = 48;
const float kReach = 0.85; // share of the way to the light that is marched
const float kDecay = 0.955;
const vec2 kLight = vec2(0.5, 0.5);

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

vec3 brightPart(vec3 c) {
    float luma = dot(c, vec3(0.299, 0.587, 0.114));
    return c * smoothstep(0.25, 0.85, luma);
}

void main() {
    vec4 colour = texture(tex0, v_uv);
    if (multiplier.x == 0.0) {
        fragColor = colour;
        return;
    }
    // Near the light the march would shrink below a pixel and read one texel over and over: keep
    // each step at least a pixel wide there.
    vec2 step = (kLight - v_uv) * (kReach / float(kSamples));
    float minStep = tex0siz.z;
    if (length(step * tex0siz.xy) < 1.0) {
        step = length(step) > 0.0 ? normalize(step) * minStep : vec2(0.0);
    }
    vec2 uv = v_uv + step * random01(uvec2(gl_FragCoord.xy), floatBitsToUint(time_s.x));
    vec3 rays = vec3(0.0);
    float fade = 1.0;
    float fadeSum = 0.0;
    for (int i = 0; i < kSamples; ++i) {
        uv += step;
        rays += fade * brightPart(texture(tex0, uv).rgb);
        fadeSum += fade;
        fade *= kDecay;
    }
    fragColor = vec4(colour.rgb + multiplier.x * rays / fadeSum, colour.a);
}
