// Cube map to screen, fragment stage: an equidistant fisheye. The angle between a pixel's ray and the
// view axis grows linearly with its distance from the picture's centre, reaching viewwidth (radians)
// at the left and right edges; pixels are square, using the aspect of resolution (w, h, 1/w, 1/h).
// The faces were rendered with rotations that match GL's cube-map layout once view space is turned
// a quarter turn about Y: a view-space ray d is looked up as (d.z, d.y, -d.x).
uniform samplerCube cubetex;
uniform vec4 viewwidth;
uniform vec4 resolution;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec2 p = (v_texcoord * 2.0 - 1.0) * vec2(1.0, resolution.y * resolution.z);
    float r = length(p);
    float theta = r * viewwidth.x;
    vec2 across = r > 0.0 ? p / r : vec2(0.0);
    vec3 ray = vec3(across * sin(theta), -cos(theta));
    fragColor = texture(cubetex, vec3(ray.z, ray.y, -ray.x));
}
