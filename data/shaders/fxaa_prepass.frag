// FXAA's preparing pass: the image as it is, alpha included, into the output. The quality pass that
// follows writes only the pixels on an edge and discards the rest, so every other pixel keeps what
// this pass wrote.
uniform sampler2D tex0;

in vec2 v_uv;

out vec4 fragColor;

void main() {
    fragColor = texture(tex0, v_uv);
}
