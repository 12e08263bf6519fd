// Film grain: triangular noise (the sum of two uniform values, the distribution that best hides 8-bit
// banding) added to the image, strongest in the midtones and never quite absent in the shadows. The
// noise image is tiled one texel per pixel at a new random offset every call; a per-pixel hash is
// folded in so the grain stays uniform whatever the image holds.
uniform sampler2D tex_noise;
uniform sampler2D tex_img;
uniform vec4 scale;      // x: noise texels per pixel
uniform vec4 opasity;    // x: grain strength, 0 leaves the image as it is
uniform vec4 dimensions; // xy: image size over noise size
uniform vec4 time;       // x: time; y, z: random tile offsets of this call

in vec2 v_uv;

out vec4 fragColor;

uint mixBits(uint x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    x ^= x >> 16;
    return x;
}

float random01(uvec2 pixel, uint seed) {
    return float(mixBits(pixel.x ^ mixBits(pixel.y ^ mixBits(seed))) >> 8) * (1.0 / 16777216.0);
}

void main() {
    vec4 image = texture(tex_img, v_uv);
    float textured = texture(tex_noise, v_uv * dimensions.xy * scale.x + time.yz).r;
    uvec2 pixel = uvec2(gl_FragCoord.xy);
    uint seed = floatBitsToUint(time.x) ^ floatBitsToUint(time.y);
    float first = fract(textured + random01(pixel, seed));
    float second = random01(pixel, seed ^ 0x9e3779b9u);
    float grain = first + second - 1.0;

    float luma = dot(image.rgb, vec3(0.299, 0.587, 0.114));
    float midtone = 4.0 * luma * (1.0 - luma);
    float amplitude = opasity.x * (1.5 / 255.0 + 0.08 * midtone);
    fragColor = vec4(image.rgb + grain * amplitude, image.a);
}
