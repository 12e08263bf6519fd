// Additive compositing: over weighted by opasity.x plus under weighted by opasity.y, left unclamped
// so a float target would keep the excess (8-bit targets clip it). Alpha is the weighted under
// alpha: added light brightens the base without covering more of it.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec4 over = texture(tex_over, v_texcoord);
    vec4 under = texture(tex_under, v_texcoord);
    fragColor = vec4(over.rgb * opasity.x + under.rgb * opasity.y, clamp(under.a * opasity.y, 0.0, 1.0));
}
