// Debug geometry is drawn in one flat colour, chosen per draw.
uniform vec4 debug_color;

out vec4 fragColor;

void main() {
    fragColor = debug_color;
}
