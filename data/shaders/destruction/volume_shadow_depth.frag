// volshadow_depth: the volumetric fog of the spot light, ray-marched on each cube-map face from where
// the view ray enters the light's frustum (the front depth, or the face's near plane when the viewer
// stands inside it) to where it leaves it or meets the scene (this fragment's depth or the face's
// copied depth, whichever is nearer). Each step asks the shadow map whether the light reaches it.
//
// The depth textures are read at this fragment's place on the face: gl_FragCoord over "resolution"
// (the face size, its inverse in zw). The front depth was drawn at the viewport's size, not the
// face's, with the face's projection, so the same 0..1 coordinates address it.
//
// Steps are taken in the light's view space: "mat_projtoshadow" takes a face clip position to the
// light's clip space, and the light's projection "mat_objectToShadowmap" is undone analytically, so
// the steps are even in distance. "time_ms" (x and y, the frame's clock) moves the fog's drift and
// its dither; "fogColor" is the strength-scaled colour.
uniform sampler2D bgdepth_tex;
uniform sampler2DShadow shadowmap_tex;
uniform sampler2D frontpos_tex;
uniform vec4 time_ms;
uniform mat4 mat_projtoshadow;
uniform mat4 mat_objectToShadowmap;
uniform vec4 resolution;
uniform vec4 fogColor;

flat in float v_viewerInside; // 1 when the viewer stands in the frustum or within two units of it

out vec4 fragColor;

// Few steps with a per-pixel offset: the faces hold three to four times the picture's pixels a
// side, so the fisheye's filtering and the glow smooth the dither away. Every step costs the whole
// fog's area, so short paths through the light take fewer, none longer than kStepLength.
const int kMaxSteps = 10;
const float kStepLength = 6.0;

// A depth-buffer value at 0..1 face coordinates to the light's view space.
vec3 lightViewPosition(vec2 ndcXY, float depth) {
    vec4 clip = mat_projtoshadow * vec4(ndcXY, depth * 2.0 - 1.0, 1.0);
    vec3 ndc = clip.xyz / clip.w;
    float a = mat_objectToShadowmap[2][2];
    float b = mat_objectToShadowmap[3][2];
    float w = b / (ndc.z + a); // the distance in front of the light
    return vec3(ndc.x * w / mat_objectToShadowmap[0][0], ndc.y * w / mat_objectToShadowmap[1][1], -w);
}

float depthAt(sampler2D depthTexture, vec2 uv) {
    ivec2 size = textureSize(depthTexture, 0);
    ivec2 texel = clamp(ivec2(uv * vec2(size)), ivec2(0), size - 1);
    return texelFetch(depthTexture, texel, 0).r;
}

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453);
}

void main() {
    vec2 uv = gl_FragCoord.xy * resolution.zw;
    float scene = depthAt(bgdepth_tex, uv);
    float leave = min(gl_FragCoord.z, scene);
    // The ray enters where the box's near side was drawn. Where that side is missing (the viewer
    // stands inside the frustum, or so close that its near plane cuts the side away) it enters at
    // the face's near plane; elsewhere a missing side is an edge of the box, with no fog.
    float enter = depthAt(frontpos_tex, uv);
    if (enter >= gl_FragCoord.z) {
        if (v_viewerInside < 0.5) {
            discard;
        }
        enter = 0.0;
    }
    if (enter >= leave) {
        discard; // the scene stands in front of the light's frustum
    }
    vec2 ndc = uv * 2.0 - 1.0;
    vec3 from = lightViewPosition(ndc, enter);
    vec3 to = lightViewPosition(ndc, leave);
    float len = length(to - from);

    // The light's near and far planes, to fade the fog in and out instead of cutting it.
    float a = mat_objectToShadowmap[2][2];
    float b = mat_objectToShadowmap[3][2];
    float zNear = b / (a - 1.0);
    float zFar = b / (a + 1.0);

    float seconds = time_ms.x * 0.001;
    float jitter = hash(gl_FragCoord.xy + fract(time_ms.y * 0.00173) * 97.0);
    int steps = clamp(int(ceil(len / kStepLength)), 2, kMaxSteps);
    float gathered = 0.0;
    for (int i = 0; i < steps; ++i) {
        vec3 p = mix(from, to, (float(i) + jitter) / float(steps));
        vec4 clip = mat_objectToShadowmap * vec4(p, 1.0);
        vec3 s = clip.xyz / clip.w;
        float lit = texture(shadowmap_tex, s * 0.5 + 0.5);
        // A round spot inside the square frustum, brightest on its axis, fading with distance.
        float cone = 1.0 - smoothstep(0.45, 1.0, length(s.xy));
        float distance = -p.z;
        float ends = smoothstep(zNear, zNear * 1.25, distance) *
                     (1.0 - smoothstep(mix(zNear, zFar, 0.7), zFar, distance));
        float falloff = ends / (1.0 + distance * distance / 6000.0);
        float drift =
            0.6 + 0.4 * sin(p.x * 0.21 + seconds * 0.9) * sin(p.y * 0.17 - seconds * 0.6 + p.z * 0.05);
        gathered += lit * cone * falloff * drift;
    }
    gathered *= len / float(steps) * 0.022;
    // Thick light saturates softly instead of clipping to a white patch.
    float amount = 1.0 - exp(-gathered);
    fragColor = vec4(fogColor.rgb * amount, fogColor.a * amount);
}
