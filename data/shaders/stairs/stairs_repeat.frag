// Stair steps, fragment stage. The light map holds the front band in red, the back band in green
// and the tread's grooves in blue; diffcol.x lights the front band and diffcol.y the back one, so
// neighbouring steps pass their light on. Dark violet treads with a rim towards the viewer, fading
// into black with the distance from the eye (fogdist).
uniform sampler2D maintex;
uniform vec4 diffcol;
uniform vec4 fogdist;
uniform vec4 ws_viewpos;

in vec3 v_world;
in vec3 v_normal;
in vec2 v_texcoord;

out vec4 fragColor;

const vec3 kViolet = vec3(121.0, 85.0, 255.0) / 255.0;

void main() {
    vec4 light = texture(maintex, v_texcoord);
    vec3 toEye = ws_viewpos.xyz - v_world;
    float distance = length(toEye);
    vec3 n = normalize(v_normal);
    float facing = abs(dot(n, toEye / max(distance, 1e-4)));
    float rim = pow(1.0 - facing, 3.0);

    float bands = light.r * diffcol.x + light.g * diffcol.y;
    vec3 tread = kViolet * (0.25 + 1.6 * light.b) * (0.35 + 0.65 * facing);
    vec3 glow = kViolet * bands * 1.1 + vec3(bands * bands * 0.25);
    vec3 colour = tread + glow + kViolet * rim * 0.35;

    float fog = exp(-distance / max(fogdist.x, 0.001));
    colour *= fog;
    fragColor = vec4(colour, clamp(max(colour.r, max(colour.g, colour.b)), 0.0, 1.0));
}
