// "blinn_notex": one-colour surfaces with Lambert diffuse and a Blinn-Phong highlight (the half
// vector between light and eye against the normal) from a point light. shininess.x is the exponent.
in vec3 v_world;
in vec3 v_normal;

uniform vec4 lightpos;  // world position of the light
uniform vec4 campos;    // world position of the eye
uniform vec4 diffuse;   // colour
uniform vec4 specular;  // highlight colour
uniform vec4 shininess; // x: exponent

out vec4 fragColor;

void main() {
    vec3 n = normalize(v_normal);
    vec3 l = normalize(lightpos.xyz - v_world);
    vec3 v = normalize(campos.xyz - v_world);
    float lambert = max(dot(n, l), 0.0);
    float highlight = lambert > 0.0 ? pow(max(dot(n, normalize(l + v)), 0.0), max(shininess.x, 1.0)) : 0.0;
    fragColor = vec4(diffuse.rgb * lambert + specular.rgb * highlight, diffuse.a);
}
