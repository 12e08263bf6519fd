// "angel_post": the kaleidoscope's closing pass. Light shafts pour out of a source on the frame's
// middle line: every pixel gathers the bright parts of the picture between itself and the source
// and adds them, whitened, with strength parms.y. parms.z places the source across the frame (0 the
// left edge, 1 the right). The march starts at a per-pixel jitter that changes with the time, so
// the few samples leave grain rather than bands. Strength 0 gives the picture back unchanged.
uniform sampler2D tex0;
uniform vec4 time_s; // x: seconds
uniform vec4 parms;  // y: strength, z: source position across the frame

in vec2 v_uv;

out vec4 fragColor;

const int kSamples = 8;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);

float hash(vec2 pixel, float seed) {
    return fract(sin(dot(pixel, vec2(12.9898, 78.233)) + seed * 0.618) * 43758.5453);
}

void main() {
    vec4 colour = texture(tex0, v_uv);
    float strength = parms.y;
    if (strength <= 0.0) {
        fragColor = colour;
        return;
    }
    vec2 source = vec2(parms.z, 0.5);
    vec2 step = (source - v_uv) * (0.55 / float(kSamples));
    vec2 uv = v_uv + step * hash(gl_FragCoord.xy, fract(time_s.x));
    float decay = 1.0;
    vec3 shafts = vec3(0.0);
    for (int i = 0; i < kSamples; ++i) {
        vec3 c = texture(tex0, uv).rgb;
        // Only what is already bright casts a shaft.
        float bright = max(dot(c, kLuma) - 0.35, 0.0);
        shafts += c * bright * decay;
        decay *= 0.86;
        uv += step;
    }
    shafts = mix(shafts, vec3(dot(shafts, kLuma)), 0.35) * (strength / float(kSamples));
    fragColor = vec4(colour.rgb + shafts, colour.a);
}
