// Clamped copy, fragment stage: when only the part 0..(u, v) of a texture holds an image, bilinear
// taps at its far edge would pull in whatever lies beyond. texelsiz.xy is the largest coordinate
// worth sampling, a fraction of a texel short of (u, v). The texel is premultiplied; the blend state
// lays it over the bound target.
uniform sampler2D tex0;
uniform vec4 texelsiz;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    fragColor = texture(tex0, min(v_texcoord, texelsiz.xy));
}
