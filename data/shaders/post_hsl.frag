// Hue, saturation and lightness adjustment in HSL space: the hue turns by hsl_adjust.x radians, the
// saturation is scaled by 1 + hsl_adjust.y (-1 gives grey) and hsl_adjust.z is added to the
// lightness. (0, 0, 0) gives the image back unchanged. Alpha passes through.
uniform vec4 hsl_adjust; // x: hue rotation in radians, y: saturation change, z: lightness change
uniform sampler2D tex0;

in vec2 v_uv;

out vec4 fragColor;

const float kTurn = 6.28318531;

vec3 toHsl(vec3 c) {
    float high = max(max(c.r, c.g), c.b);
    float low = min(min(c.r, c.g), c.b);
    float lightness = 0.5 * (high + low);
    float chroma = high - low;
    if (chroma <= 0.0) {
        return vec3(0.0, 0.0, lightness);
    }
    float saturation = chroma / (1.0 - abs(2.0 * lightness - 1.0));
    float hue = 0.0;
    if (high == c.r) {
        hue = mod((c.g - c.b) / chroma, 6.0);
    } else if (high == c.g) {
        hue = (c.b - c.r) / chroma + 2.0;
    } else {
        hue = (c.r - c.g) / chroma + 4.0;
    }
    return vec3(hue / 6.0, saturation, lightness);
}

vec3 toRgb(vec3 hsl) {
    float chroma = (1.0 - abs(2.0 * hsl.z - 1.0)) * hsl.y;
    // Each channel's distance from its hue sector gives the standard piecewise-linear ramps.
    vec3 k = mod(vec3(0.0, 8.0, 4.0) + hsl.x * 12.0, 12.0);
    vec3 ramp = clamp(min(k - 3.0, 9.0 - k), -1.0, 1.0);
    return hsl.z - 0.5 * chroma * ramp;
}

void main() {
    vec4 colour = texture(tex0, v_uv);
    vec3 hsl = toHsl(clamp(colour.rgb, 0.0, 1.0));
    hsl.x = fract(hsl.x + hsl_adjust.x / kTurn);
    hsl.y = clamp(hsl.y * (1.0 + hsl_adjust.y), 0.0, 1.0);
    hsl.z = clamp(hsl.z + hsl_adjust.z, 0.0, 1.0);
    fragColor = vec4(toRgb(hsl), colour.a);
}
