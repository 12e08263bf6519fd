// Screen-space overlay through a mask: as the plain overlay, with the coverage also scaled by the
// mask's brightness times its alpha (grey-scale pictures and alpha-only images both serve). Written
// premultiplied; the rectangle replaces what was there.
uniform sampler2D tex_over;
uniform sampler2D tex_mask;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec4 over = texture(tex_over, v_texcoord);
    vec4 mask = texture(tex_mask, v_texcoord);
    float masked = dot(mask.rgb, vec3(0.299, 0.587, 0.114)) * mask.a;
    float coverage = clamp(over.a * masked * opasity.x, 0.0, 1.0);
    fragColor = vec4(over.rgb * coverage, coverage);
}
