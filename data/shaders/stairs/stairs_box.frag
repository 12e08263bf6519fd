// The lit box, fragment stage: the light map's glow (its alpha) is a frame and a grid on each face,
// pumped by the kick (diffcol) and shimmering along the box with the time; the rest of each face is
// left out, so the box is a glowing cage. It is drawn with colour factors ONE_MINUS_SRC_ALPHA and
// SRC_ALPHA, so the alpha written here is one minus the glow: the glow covers what lies behind it.
uniform sampler2D maintex;
uniform vec4 diffcol;
uniform vec4 time_s;
uniform vec4 fogdist;
uniform vec4 ws_viewpos;

in vec3 v_world;
in vec3 v_normal;
in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec4 light = texture(maintex, v_texcoord);
    float shimmer = 0.8 + 0.2 * sin(time_s.x * 6.2831853 * 0.5 + v_world.x * 0.7 + v_world.y * 0.9);
    vec3 toEye = ws_viewpos.xyz - v_world;
    float distance = length(toEye);
    float facing = abs(dot(normalize(v_normal), toEye / max(distance, 1e-4)));
    float fog = exp(-distance / max(fogdist.x * 1.5, 0.001));
    float glow = clamp(light.a * (0.4 + diffcol.x) * 1.6 * shimmer * (0.7 + 0.3 * facing) * fog, 0.0, 1.0);
    // Only the frame and the grid lines: between them the face is left out (no colour, no depth).
    if (light.a < 0.04 || glow < 0.004) {
        discard;
    }
    vec3 colour = light.rgb / max(light.a, 0.05) * (0.8 + diffcol.x * 0.4);
    fragColor = vec4(colour, 1.0 - glow);
}
