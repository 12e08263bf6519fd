// FXAA's preparing pass, run only when the image to smooth is the output's own: a copy of it, alpha
// included, for the quality pass to read. The copy has the image's size, so each pixel reads its own
// texel (a whole-texel read, cheaper than a filtered one on a CPU rasteriser). The quality pass takes
// the luma from the colour itself, so nothing else needs preparing.
uniform sampler2D tex0;

in vec2 v_uv;

out vec4 fragColor;

void main() {
    ivec2 last = textureSize(tex0, 0) - 1;
    fragColor = texelFetch(tex0, clamp(ivec2(v_uv * vec2(last + 1)), ivec2(0), last), 0);
}
