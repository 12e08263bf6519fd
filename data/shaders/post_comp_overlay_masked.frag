// Masked overlay compositing: the overlay blend of the over layer onto tex_under, applied where the
// mask is bright and by opasity.x. The mask counts its brightness times its alpha, so grey-scale
// pictures and alpha-only images both work as masks. Alpha stays the under layer's.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform sampler2D tex_mask;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec3 over = texture(tex_over, v_texcoord).rgb;
    vec4 base = texture(tex_under, v_texcoord);
    vec4 mask = texture(tex_mask, v_texcoord);
    float amount = dot(mask.rgb, vec3(0.299, 0.587, 0.114)) * mask.a * opasity.x;
    vec3 darkened = 2.0 * over * base.rgb;
    vec3 lightened = 1.0 - 2.0 * (1.0 - over) * (1.0 - base.rgb);
    vec3 blended = mix(darkened, lightened, step(0.5, base.rgb));
    fragColor = vec4(mix(base.rgb, blended, amount), base.a);
}
