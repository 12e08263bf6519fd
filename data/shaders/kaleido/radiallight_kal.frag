// "radial_kal", fragment stage: a light at the kaleidoscope's centre lights the faces turned towards
// it, fading out between parms.y and parms.z (distance from the centre) and flaring with the kick
// (parms.x), which also sends a ring of light outwards; a faint headlight and a white rim keep the
// outer faces from going flat. Everything is computed in world space, so all sixteen copies are lit
// alike and the picture stays symmetric.
in vec3 v_world;
in vec3 v_normal;
in vec3 v_eye;

uniform vec4 parms; // x: kick, y: distance of full light, z: distance where it has faded out

out vec4 fragColor;

const vec3 kDiffuse = vec3(121.0, 85.0, 255.0) / 255.0;

void main() {
    vec3 n = normalize(v_normal);
    vec3 v = normalize(v_eye - v_world);
    float distance = length(v_world);
    vec3 l = -v_world / max(distance, 1.0e-4);
    float kick = max(parms.x, 0.0);
    float reach = 1.0 - smoothstep(parms.y, max(parms.z, parms.y + 1.0e-3), distance);
    float centreLight = max(dot(n, l), 0.0) * reach * (0.5 + 0.35 * kick);
    float specular = pow(max(dot(n, normalize(l + v)), 0.0), 40.0) * reach * (0.35 + 0.5 * kick);
    float facing = max(dot(n, v), 0.0);
    float rim = pow(1.0 - facing, 4.0);
    // Each kick sends a ring of light from the inner to the outer distance as it decays.
    float ringAt = mix(parms.z, parms.y, kick);
    float ring = kick * exp(-0.5 * (distance - ringAt) * (distance - ringAt));
    vec3 colour = kDiffuse * (0.05 + 0.22 * facing + centreLight + 0.8 * ring) +
                  vec3(specular + rim * (0.06 + 0.25 * reach + 0.15 * kick) + 0.25 * ring * facing);
    fragColor = vec4(colour, 1.0);
}
