// Additive attractor points: violet "diffcol" scaled by its alpha (the blend adds ONE * colour), turning
// white and brighter where the cloud crosses the intersection plane.
uniform vec4 diffcol;

in float v_planeGlow;
in float v_shade;

out vec4 fragColor;

void main() {
    float glow = clamp(v_planeGlow, 0.0, 4.0);
    vec3 colour = mix(diffcol.rgb, vec3(1.0), clamp(glow, 0.0, 1.0)) * (v_shade + glow * 3.0);
    fragColor = vec4(colour * diffcol.a, diffcol.a);
}
