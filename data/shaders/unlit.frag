// unlit: writes the uniform "color" as it is, alpha included (the fade blends by it).
uniform vec4 color;

out vec4 fragColor;

void main() {
    fragColor = color;
}
