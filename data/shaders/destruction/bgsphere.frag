// bgsphere: the purple sky picture, kept dark so the lit pieces and the fog stand out: darker
// towards the ground, a faint violet haze at the horizon.
uniform sampler2D bgtex;

in vec2 v_uv;
in vec3 v_direction;

out vec4 fragColor;

void main() {
    vec3 sky = texture(bgtex, v_uv).rgb;
    float height = normalize(v_direction).y;
    float shade = mix(0.45, 0.8, smoothstep(-0.35, 0.45, height));
    float hazeAmount = 0.12 * exp(-abs(height) * 6.0) + 0.05 * smoothstep(0.0, -0.8, height);
    vec3 haze = vec3(121.0, 85.0, 255.0) / 255.0 * hazeAmount;
    fragColor = vec4(sky * shade + haze, 1.0);
}
