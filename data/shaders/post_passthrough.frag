// Full-screen copy, fragment stage: the texel as it is, alpha included. Whether it replaces or
// blends is decided by the render state the caller draws under, not here.
uniform sampler2D tex0;

in vec2 v_texcoord;

out vec4 fragColor;

void main() {
    fragColor = texture(tex0, v_texcoord);
}
