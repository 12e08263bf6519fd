// Screen-space overlay: the overlay picture (straight alpha, as images load) scaled by opasity.x and
// written premultiplied, colour times coverage with the coverage as alpha. The rectangle replaces
// what was there; a later premultiplied copy of the target lays it over something else correctly.
uniform sampler2D tex_over;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec4 over = texture(tex_over, v_texcoord);
    float coverage = clamp(over.a * opasity.x, 0.0, 1.0);
    fragColor = vec4(over.rgb * coverage, coverage);
}
