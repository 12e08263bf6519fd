// Depth of field: each pixel is blurred over a disc whose radius grows from 0 at the depth in focus
// (parms.x, a depth-buffer value) to parms.y pixels a twentieth of the depth range away. Taps that
// are themselves sharp count for little, so focused objects do not smear over a blurred background.
uniform sampler2D tex0;
uniform sampler2D depthtex;
uniform vec4 parms;   // x: depth in focus, y: largest blur radius in pixels
uniform vec4 tex0siz; // width, height, 1 / width, 1 / height

in vec2 v_uv;

out vec4 fragColor;

const int kTaps = 24;
const float kGoldenAngle = 2.39996323;

float blurRadius(vec2 uv) {
    float depth = texture(depthtex, uv).r;
    return parms.y * clamp(abs(depth - parms.x) * 20.0, 0.0, 1.0);
}

void main() {
    vec4 centre = texture(tex0, v_uv);
    float radius = blurRadius(v_uv);
    if (radius < 0.5) {
        fragColor = centre;
        return;
    }
    vec4 sum = centre;
    float weightSum = 1.0;
    for (int i = 0; i < kTaps; ++i) {
        // Sunflower spiral: even coverage of the disc with any number of taps.
        float fi = float(i) + 0.5;
        float r = radius * sqrt(fi / float(kTaps));
        float angle = fi * kGoldenAngle;
        vec2 uv = v_uv + vec2(cos(angle), sin(angle)) * r * tex0siz.zw;
        float w = mix(0.1, 1.0, clamp(blurRadius(uv) / max(r, 1.0), 0.0, 1.0));
        sum += w * texture(tex0, uv);
        weightSum += w;
    }
    // The colour is blurred; the alpha stays the pixel's own.
    fragColor = vec4(sum.rgb / weightSum, centre.a);
}
