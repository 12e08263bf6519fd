// greets_tower: dark towers in "diffcol", picked out by the spot light at "ws_lightpos" with white
// highlights, and bands of violet glow climbing them.
uniform vec4 diffcol;
uniform vec4 ws_lightpos;

in vec3 v_world;
in vec3 v_normal;
flat in vec3 v_eye;

out vec4 fragColor;

void main() {
    vec3 n = normalize(v_normal);
    vec3 v = normalize(v_eye - v_world);
    if (dot(n, v) < 0.0) {
        n = -n;
    }
    vec3 toLight = ws_lightpos.xyz - v_world;
    float distance = length(toLight);
    vec3 l = toLight / distance;
    float reach = distance / 55.0;
    float falloff = 1.0 / (1.0 + reach * reach * reach * reach);
    float diffuse = max(dot(n, l), 0.0) * falloff;
    float specular = pow(max(dot(n, normalize(l + v)), 0.0), 24.0) * falloff;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 2.0);
    float bands = smoothstep(0.85, 1.0, sin(v_world.y * 0.35) * 0.5 + 0.5);

    vec3 colour = diffcol.rgb * (0.12 + diffuse * 2.0) + vec3(1.0) * specular * 1.2 * falloff +
                  diffcol.rgb * rim * (0.3 + falloff) + diffcol.rgb * bands * 0.6;
    fragColor = vec4(colour, diffcol.a);
}
