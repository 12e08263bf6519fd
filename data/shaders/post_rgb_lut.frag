// Colour curves from a lookup strip: texel i of rgb_lut holds the red, green and blue curves' values
// for input i / (n - 1), so each channel is mapped through its own curve (read between texel centres
// with the texture's filter). opasity mixes the graded image over the original.
uniform sampler2D tex0;
uniform sampler2D rgb_lut;
uniform vec4 opasity; // x: 0 the original, 1 fully graded

in vec2 v_uv;

out vec4 fragColor;

void main() {
    vec4 colour = texture(tex0, v_uv);
    float n = float(textureSize(rgb_lut, 0).x);
    vec3 coord = clamp(colour.rgb, 0.0, 1.0) * ((n - 1.0) / n) + 0.5 / n;
    vec3 graded = vec3(texture(rgb_lut, vec2(coord.r, 0.5)).r, texture(rgb_lut, vec2(coord.g, 0.5)).g,
                       texture(rgb_lut, vec2(coord.b, 0.5)).b);
    fragColor = vec4(mix(colour.rgb, graded, opasity.x), colour.a);
}
