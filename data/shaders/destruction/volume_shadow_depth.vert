// volshadow_depth: the light's frustum box (vertices in light space) drawn on a cube-map face by
// "mvp"; its far side carries the fog's ray march. Whether the viewer stands in or next to the
// frustum is the same for every fragment, so it is worked out here: the viewer is the point the
// face's projection sends to infinity, taken into the light's clip space by "mat_projtoshadow" and
// back to the light's view space through the light's projection "mat_objectToShadowmap".
layout(location = 0) in vec4 position;

uniform mat4 mvp;
uniform mat4 mat_projtoshadow;
uniform mat4 mat_objectToShadowmap;

flat out float v_viewerInside;

void main() {
    vec4 viewer = mat_projtoshadow * vec4(0.0, 0.0, 1.0, 0.0);
    vec3 ndc = viewer.xyz / viewer.w;
    // In the light's view space the viewer is at (x, y, -w); behind the light w comes out negative.
    float a = mat_objectToShadowmap[2][2];
    float b = mat_objectToShadowmap[3][2];
    float w = b / (ndc.z + a);
    vec3 p = vec3(ndc.x * w / mat_objectToShadowmap[0][0], ndc.y * w / mat_objectToShadowmap[1][1], -w);
    // Distances outside the frustum's side planes and its near and far planes, in world units; the
    // viewer counts as inside within two units, where its near plane may cut the box's near side.
    float n = b / (a - 1.0);
    float f = b / (a + 1.0);
    float tx = 1.0 / mat_objectToShadowmap[0][0];
    float ty = 1.0 / mat_objectToShadowmap[1][1];
    float depth = -p.z;
    float outside = max(max(abs(p.x) - depth * tx, abs(p.y) - depth * ty), max(n - depth, depth - f));
    v_viewerInside = outside < 2.0 ? 1.0 : 0.0;
    gl_Position = mvp * position;
}
