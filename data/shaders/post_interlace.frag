// Interlace: only every second line of the image is shown. With fill off the others are black, a
// video field on a dark screen; with fill on each repeats the kept line above it (line doubling).
uniform sampler2D tex0;
uniform vec4 fill; // x: 1 fills the dropped lines, 0 leaves them black

in vec2 v_uv;

out vec4 fragColor;

void main() {
    vec2 size = vec2(textureSize(tex0, 0));
    float row = floor(v_uv.y * size.y);
    bool kept = mod(row, 2.0) < 0.5;
    if (kept) {
        fragColor = texture(tex0, v_uv);
    } else if (fill.x > 0.5) {
        fragColor = texture(tex0, vec2(v_uv.x, (row - 0.5) / size.y));
    } else {
        fragColor = vec4(0.0, 0.0, 0.0, 1.0);
    }
}
