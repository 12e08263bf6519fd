// Downsampling with five bilinear taps: the centre (a 2x2 box at half size) weighted one half and
// four diagonal taps half an output pixel away weighted one eighth each, a tent over 4x4 input texels.
// Wider than a plain box, so small highlights do not flicker as they cross texel boundaries.
uniform sampler2D tex0;
uniform vec4 resolution; // output width, height, 1 / width, 1 / height

in vec2 v_uv;

out vec4 fragColor;

void main() {
    vec2 h = 0.5 * resolution.zw;
    vec4 sum = 0.5 * texture(tex0, v_uv);
    sum += 0.125 * texture(tex0, v_uv + vec2(-h.x, -h.y));
    sum += 0.125 * texture(tex0, v_uv + vec2(h.x, -h.y));
    sum += 0.125 * texture(tex0, v_uv + vec2(-h.x, h.y));
    sum += 0.125 * texture(tex0, v_uv + vec2(h.x, h.y));
    fragColor = sum;
}
