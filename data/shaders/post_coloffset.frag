// Lateral chromatic aberration: red is read further out from the frame's centre and blue further in,
// by parms.x pixels at the corners, growing with the distance from the centre to the power parms.y.
// Distances are measured with the frame's aspect, so the fringes form circles, not ellipses.
uniform sampler2D tex0;
uniform vec4 aspect;  // width / height
uniform vec4 tex0siz; // width, height, 1 / width, 1 / height
uniform vec4 parms;   // x: shift at the corners in pixels, y: falloff power

in vec2 v_uv;

out vec4 fragColor;

void main() {
    vec2 fromCentre = (v_uv - 0.5) * vec2(aspect.x, 1.0);
    float corner = length(vec2(0.5 * aspect.x, 0.5));
    float radius = max(length(fromCentre) / corner, 1.0e-6);
    float shiftPixels = parms.x * pow(radius, max(parms.y, 0.0));
    vec2 direction = fromCentre / (radius * corner);
    // direction is in height units on both axes; one pixel is tex0siz.w of the height.
    vec2 shift = direction * shiftPixels * tex0siz.w / vec2(aspect.x, 1.0);
    vec4 colour = texture(tex0, v_uv);
    float red = texture(tex0, v_uv + shift).r;
    float blue = texture(tex0, v_uv - shift).b;
    fragColor = vec4(red, colour.g, blue, colour.a);
}
