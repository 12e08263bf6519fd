// depth_output: the depth is all that counts; the targets it draws into have no colour.
out vec4 fragColor;

void main() {
    fragColor = vec4(gl_FragCoord.z);
}
