// volshadow_depth: the light's frustum box (vertices in light space) drawn on a cube-map face by
// "mvp"; its far side carries the fog's ray march. Whether the viewer stands inside the frustum is
// the same for every fragment, so it is worked out here: the viewer is the point the face's
// projection sends to infinity, taken into the light's clip space by "mat_projtoshadow".
layout(location = 0) in vec4 position;

uniform mat4 mvp;
uniform mat4 mat_projtoshadow;

flat out float v_viewerInside;

void main() {
    vec4 viewer = mat_projtoshadow * vec4(0.0, 0.0, 1.0, 0.0);
    vec3 ndc = viewer.xyz / viewer.w;
    bool inside = all(lessThan(abs(ndc), vec3(1.0)));
    v_viewerInside = inside ? 1.0 : 0.0;
    gl_Position = mvp * position;
}
