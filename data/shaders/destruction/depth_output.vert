// depth_output: depth only, for the shadow map (pieces placed by "os_to_ws") and the light frustum's
// front depth (the frustum box placed by its light-space-to-world matrix). "vp" is the viewer's
// view-projection: the light's or a cube-map face's.
layout(location = 0) in vec4 position;

uniform mat4 os_to_ws;
uniform mat4 vp;

void main() {
    gl_Position = vp * (os_to_ws * position);
}
