// FXAA's preparing pass: the colour unchanged with its luma in alpha, so the quality pass reads the
// luma of a neighbour (or of a bilinear mix of two) in the same fetch as its colour. The images are
// display-encoded already, so the luma is taken on them directly.
uniform sampler2D tex0;

in vec2 v_uv;

out vec4 fragColor;

void main() {
    vec3 rgb = clamp(texture(tex0, v_uv).rgb, 0.0, 1.0);
    fragColor = vec4(rgb, dot(rgb, vec3(0.299, 0.587, 0.114)));
}
