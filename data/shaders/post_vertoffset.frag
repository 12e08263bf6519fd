// Vertical offset: the frame is cut into columns (16 pixels of a 1280-wide frame, scaled by parms.y)
// and each slides up or down by its own random share of parms.x of the frame's height. What slides
// in from outside the image is left as the cleared target shows it.
uniform sampler2D tex0;
uniform vec4 parms; // x: largest offset as a fraction of the height, y: column scale

in vec2 v_uv;

out vec4 fragColor;

uint mixBits(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

void main() {
    float width = float(textureSize(tex0, 0).x);
    float columnWidth = max(16.0 * parms.y, 1.0);
    uint column = uint(floor(v_uv.x * width / columnWidth));
    float share = float(mixBits(column + 0x51ed27u) >> 8) * (2.0 / 16777216.0) - 1.0;
    vec2 uv = vec2(v_uv.x, v_uv.y + parms.x * share);
    if (uv.y < 0.0 || uv.y > 1.0) {
        discard;
    }
    fragColor = texture(tex0, uv);
}
