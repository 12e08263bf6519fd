// greetstext: white-violet lettering lit by the moving spot light at "ws_lightpos". "parms" is
// (1, animation time, 0, 0): while a greeting bursts its pieces flash white-hot and cool to violet
// embers as they fly.
uniform vec4 parms;
uniform vec4 ws_lightpos;

in vec3 v_world;
in vec3 v_normal;
flat in vec3 v_eye;

out vec4 fragColor;

const vec3 kViolet = vec3(121.0, 85.0, 255.0) / 255.0;

void main() {
    vec3 n = normalize(v_normal);
    vec3 v = normalize(v_eye - v_world);
    if (dot(n, v) < 0.0) {
        n = -n;
    }
    vec3 toLight = ws_lightpos.xyz - v_world;
    float distance = length(toLight);
    vec3 l = toLight / distance;
    float falloff = 1.0 / (1.0 + distance * distance / 9000.0);
    float diffuse = max(dot(n, l), 0.0) * falloff;
    float specular = pow(max(dot(n, normalize(l + v)), 0.0), 40.0) * falloff;
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);

    float t = parms.y;
    float flash = smoothstep(0.0, 0.04, t) * (1.0 - smoothstep(0.06, 0.6, t));
    float embers = smoothstep(0.0, 0.1, t) * (1.0 - smoothstep(0.5, 1.0, t));

    vec3 base = mix(vec3(0.55, 0.5, 0.75), vec3(1.0), 0.35) * parms.x;
    vec3 colour = kViolet * 0.07 + base * diffuse * 1.6 + vec3(1.0) * specular * 1.5 + kViolet * rim * 0.35;
    colour += vec3(1.0, 0.92, 1.0) * flash * 1.6 + kViolet * embers * 0.8;
    fragColor = vec4(colour, 1.0);
}
