// "radial", fragment stage: violet surfaces lit by a light that circles the model with the music
// time, a faint headlight so no side goes flat, a white highlight and a rim where the surface turns
// away from the camera. Distance from the centre darkens the far parts.
in vec3 v_world;
in vec3 v_normal;
in vec3 v_eye;

uniform vec4 time_s; // x: seconds

out vec4 fragColor;

const vec3 kDiffuse = vec3(121.0, 85.0, 255.0) / 255.0;

void main() {
    vec3 n = normalize(v_normal);
    vec3 v = normalize(v_eye - v_world);
    float t = time_s.x;
    vec3 lightPos = vec3(30.0 * cos(0.9 * t), 12.0 * sin(0.6 * t), 30.0 * sin(0.9 * t));
    vec3 l = normalize(lightPos - v_world);
    float diffuse = max(dot(n, l), 0.0);
    float specular = pow(max(dot(n, normalize(l + v)), 0.0), 48.0);
    float facing = max(dot(n, v), 0.0);
    float rim = pow(1.0 - facing, 4.0);
    float core = 1.0 - smoothstep(4.0, 16.0, length(v_world));
    vec3 colour = kDiffuse * (0.05 + 0.2 * facing + 0.5 * diffuse + 0.12 * core) + vec3(0.5 * specular + 0.15 * rim);
    fragColor = vec4(colour, 1.0);
}
