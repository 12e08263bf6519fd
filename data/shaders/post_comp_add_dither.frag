// Additive compositing with ordered dither: the sum of the weighted layers, plus an offset of at most
// half an 8-bit step from a 4x4 Bayer pattern on the pixel grid. Smooth glows summed into an 8-bit
// target would otherwise show bands; the pattern averages to zero, so flat areas keep their level.
// Alpha is the weighted under alpha, undithered.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

const float kBayer[16] = float[16](0.0, 8.0, 2.0, 10.0,
                                   12.0, 4.0, 14.0, 6.0,
                                   3.0, 11.0, 1.0, 9.0,
                                   15.0, 7.0, 13.0, 5.0);

void main() {
    vec4 over = texture(tex_over, v_texcoord);
    vec4 under = texture(tex_under, v_texcoord);
    ivec2 cell = ivec2(gl_FragCoord.xy) & 3;
    float offset = ((kBayer[cell.y * 4 + cell.x] + 0.5) / 16.0 - 0.5) / 255.0;
    vec3 sum = over.rgb * opasity.x + under.rgb * opasity.y + offset;
    fragColor = vec4(sum, clamp(under.a * opasity.y, 0.0, 1.0));
}
