// Barrel distortion: the frame bulges like a wide lens, the centre magnified and the corners kept in
// place (r' = r (1 + k r^2) / (1 + k) with r measured in aspect-true units, 1 at the corners), so
// every output pixel still reads from inside the image and no black border appears.
uniform sampler2D tex0;

in vec2 v_uv;

out vec4 fragColor;

const float kStrength = 0.15;

void main() {
    vec2 size = vec2(textureSize(tex0, 0));
    float aspect = size.x / size.y;
    vec2 p = v_uv * 2.0 - 1.0;
    float r2 = dot(p * vec2(aspect, 1.0), p * vec2(aspect, 1.0)) / (aspect * aspect + 1.0);
    vec2 q = p * (1.0 + kStrength * r2) / (1.0 + kStrength);
    fragColor = texture(tex0, q * 0.5 + 0.5);
}
