// Additive compositing of a layer with straight alpha: the over colour counts only as far as its
// alpha covers, so transparent parts of an image (whatever colour they hold) add nothing. Result:
// over * over.a * opasity.x + under * opasity.y; alpha is the weighted under alpha.
uniform sampler2D tex_over;
uniform sampler2D tex_under;
uniform vec4 opasity;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    vec4 over = texture(tex_over, v_texcoord);
    vec4 under = texture(tex_under, v_texcoord);
    vec3 sum = over.rgb * (over.a * opasity.x) + under.rgb * opasity.y;
    fragColor = vec4(sum, clamp(under.a * opasity.y, 0.0, 1.0));
}
