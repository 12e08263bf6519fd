// "oren_nayar_notex": rough diffuse surfaces (the Oren-Nayar model: light backscattered towards the
// viewer, so rough bodies look flatter and brighter at the rim than Lambert's) in one colour, lit by a
// point light. roughness.x is the surface's slope deviation in radians.
in vec3 v_world;
in vec3 v_normal;

uniform vec4 lightpos;  // world position of the light
uniform vec4 campos;    // world position of the eye
uniform vec4 diffuse;   // colour
uniform vec4 roughness; // x: sigma

out vec4 fragColor;

void main() {
    vec3 n = normalize(v_normal);
    vec3 l = normalize(lightpos.xyz - v_world);
    vec3 v = normalize(campos.xyz - v_world);
    float sigma2 = roughness.x * roughness.x;
    float a = 1.0 - 0.5 * sigma2 / (sigma2 + 0.33);
    float b = 0.45 * sigma2 / (sigma2 + 0.09);
    float nl = dot(n, l);
    float nv = dot(n, v);
    float thetaI = acos(clamp(nl, -1.0, 1.0));
    float thetaR = acos(clamp(nv, -1.0, 1.0));
    // Cosine of the azimuth between light and view, both projected onto the tangent plane.
    vec3 lt = l - n * nl;
    vec3 vt = v - n * nv;
    float cosPhi = max(dot(lt, vt) / max(length(lt) * length(vt), 1.0e-5), 0.0);
    float alpha = max(thetaI, thetaR);
    float beta = min(thetaI, thetaR);
    float radiance = max(nl, 0.0) * (a + b * cosPhi * sin(alpha) * tan(beta));
    fragColor = vec4(diffuse.rgb * radiance, diffuse.a);
}
