// Additive compositing with ordered dither: the sum of the weighted layers, plus an offset of at most
// half an 8-bit step from a 4x4 Bayer pattern on the pixel grid. Smooth glows summed into an 8-bit
// target would otherwise show bands; the pattern averages to zero, so flat areas keep their level.
// Alpha is the weighted under alpha, undithered. The under layer is the image the light is added to,
// at the output's size, so each pixel reads its own texel of it (a whole-texel read, cheaper than a
// filtered one on a CPU rasteriser); the over layer may be smaller and is read filtered.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

// The 4x4 Bayer matrix (0 8 2 10 / 12 4 14 6 / 3 11 1 9 / 15 7 13 5, rows upward) built from the 2x2
// one, [0 2 / 3 1], as 4 * B2(low bits) + B2(high bits): arithmetic instead of a table lookup, which a
// CPU rasteriser does lane by lane.
int bayer2(ivec2 cell) { return ((cell.x ^ cell.y) << 1) | cell.y; }

void main() {
    vec4 over = texture(tex_over, v_texcoord);
    ivec2 last = textureSize(tex_under, 0) - 1;
    vec4 under = texelFetch(tex_under, clamp(ivec2(v_texcoord * vec2(last + 1)), ivec2(0), last), 0);
    ivec2 cell = ivec2(gl_FragCoord.xy) & 3;
    float bayer = float(4 * bayer2(cell & 1) + bayer2(cell >> 1));
    float offset = ((bayer + 0.5) / 16.0 - 0.5) / 255.0;
    vec3 sum = over.rgb * opasity.x + under.rgb * opasity.y + offset;
    fragColor = vec4(sum, clamp(under.a * opasity.y, 0.0, 1.0));
}
