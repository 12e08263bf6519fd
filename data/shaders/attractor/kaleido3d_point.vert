// Attractor points through one copy of the kaleidoscope: object space -> kaleidoscope space (o_to_k),
// clipped there to the mirror cell by three planes, then mirrored and turned into the world (k_to_w).
// Points near the world-space intersection plane get a glow weight for the fragment stage.
layout(location = 0) in vec3 position;

uniform mat4 vp;
uniform mat4 o_to_k;
uniform mat4 k_to_w;
uniform vec4 ks_planeeq0;
uniform vec4 ks_planeeq1;
uniform vec4 ks_planeeq2;
uniform vec4 ws_its_plane;
uniform vec4 plane_its;
uniform vec4 time_s;

out float gl_ClipDistance[3];
out float v_planeGlow;
out float v_shade;

void main() {
    vec4 kaleidoscope = o_to_k * vec4(position, 1.0);
    gl_ClipDistance[0] = dot(ks_planeeq0, kaleidoscope);
    gl_ClipDistance[1] = dot(ks_planeeq1, kaleidoscope);
    gl_ClipDistance[2] = dot(ks_planeeq2, kaleidoscope);
    vec4 world = k_to_w * kaleidoscope;

    // The band around the plane breathes on the beat (140 BPM: 14.66 radians a second).
    float distanceToPlane = abs(dot(ws_its_plane, world));
    float width = 0.05 + 0.025 * (0.5 + 0.5 * sin(time_s.x * 14.660766));
    v_planeGlow = plane_its.x * exp(-distanceToPlane / width);

    // Points far from the mirror centre fade a little, so the core of the figure reads brightest.
    v_shade = 1.0 / (1.0 + 0.04 * dot(kaleidoscope.xyz, kaleidoscope.xyz));
    gl_Position = vp * world;
}
