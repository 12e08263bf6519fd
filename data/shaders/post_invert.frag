// Colour inversion: the negative of the image (1 - colour per channel), for flash frames and
// x-ray looks. Alpha passes through, so the inverted frame keeps its coverage.
uniform sampler2D tex0;

in vec2 v_uv;

out vec4 fragColor;

void main() {
    vec4 colour = texture(tex0, v_uv);
    fragColor = vec4(1.0 - colour.rgb, colour.a);
}
