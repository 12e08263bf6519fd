// Light strips and texts, fragment stage: flat emissive colour diffcol, violet turning white as it
// grows past 1, faded by the distance from the eye. The faces' projection keeps view-space x and y in
// clip x and y and the depth in w, so the length of (x, y, w) is that distance on every face, with no
// eye position needed. diffcol 0 draws black (the text that hides what lies behind it).
uniform vec4 diffcol;
uniform vec4 fogdist;

in vec3 v_world;
in vec3 v_clip;

out vec4 fragColor;

const vec3 kViolet = vec3(121.0, 85.0, 255.0) / 255.0;

void main() {
    float level = diffcol.x;
    float ripple = 0.9 + 0.1 * sin(v_world.x * 3.0 + v_world.y * 3.0);
    vec3 colour = kViolet * level * ripple + vec3(max(level - 0.8, 0.0) * 0.5);
    float fog = exp(-length(v_clip) / max(fogdist.x * 1.3, 0.001));
    colour *= fog;
    fragColor = vec4(colour, clamp(diffcol.w * fog, 0.0, 1.0));
}
