// Vertex stage of the FXAA quality pass: the full-screen quad and its texture coordinate; the
// neighbourhood is read in the fragment stage with constant texel offsets.
layout(location = 0) in vec4 position;
layout(location = 2) in vec2 texcoord;

out vec2 v_uv;

void main() {
    v_uv = texcoord;
    gl_Position = position;
}
