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
    // A tight falloff: only the words near the light catch it.
    float reach = distance / 38.0;
    float falloff = 1.0 / (1.0 + reach * reach * reach * reach);
    float diffuse = max(dot(n, l), 0.0);
    // Light from behind a piece, towards the viewer, shines through its edges.
    float through = pow(max(dot(-v, l), 0.0), 6.0);
    float specular = pow(max(dot(n, normalize(l + v)), 0.0), 40.0);
    float rim = pow(1.0 - max(dot(n, v), 0.0), 3.0);

    float t = parms.y;
    float flash = smoothstep(0.0, 0.03, t) * (1.0 - smoothstep(0.05, 0.45, t));
    float embers = smoothstep(0.0, 0.1, t) * (1.0 - smoothstep(0.45, 1.0, t));

    vec3 base = vec3(0.78, 0.72, 1.0) * parms.x;
    // Words out of the light still read: a violet glow facing the viewer, brighter at the rims.
    vec3 colour = kViolet * (0.16 + rim * 0.35) + vec3(0.1, 0.09, 0.16) * max(dot(n, v), 0.0);
    colour += (base * diffuse * 2.2 + vec3(1.0) * specular * 2.0) * falloff;
    colour += (kViolet * 1.5 + vec3(0.6)) * (through * 1.2 + rim * 0.8) * falloff;
    colour += vec3(1.0, 0.92, 1.0) * flash * 1.4 + kViolet * embers * (0.6 + falloff);
    fragColor = vec4(colour, 1.0);
}
