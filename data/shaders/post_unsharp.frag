// Unsharp mask: the image pushed away from its blurred, eighth-size copy by opasity, which lifts the
// local contrast of large shapes without sharpening pixel noise. Alpha passes through.
uniform sampler2D tex;
uniform sampler2D tex_blurred;
uniform vec4 opasity; // x: strength, 0 leaves the image as it is

in vec2 v_uv;

out vec4 fragColor;

void main() {
    vec4 sharp = texture(tex, v_uv);
    vec3 blurred = texture(tex_blurred, v_uv).rgb;
    fragColor = vec4(sharp.rgb + opasity.x * (sharp.rgb - blurred), sharp.a);
}
