// "radial_kal", vertex stage: the model carried into kaleidoscope space by o_to_k, clipped there to
// the mirror cell (the three plane equations give gl_ClipDistance 0-2, so the copies meet at the
// mirrors without overlapping) and carried out into the world by k_to_w, one table entry per copy.
// Clip distances are written only here, since the driver clips by every distance a program writes.
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 normal;

uniform mat4 vp;
uniform mat4 o_to_k;
uniform mat4 k_to_w;
uniform vec4 ks_planeeq0;
uniform vec4 ks_planeeq1;
uniform vec4 ks_planeeq2;

out float gl_ClipDistance[3];

out vec3 v_world;
out vec3 v_normal;
out vec3 v_eye;

void main() {
    vec4 kaleido = o_to_k * position;
    gl_ClipDistance[0] = dot(ks_planeeq0, kaleido);
    gl_ClipDistance[1] = dot(ks_planeeq1, kaleido);
    gl_ClipDistance[2] = dot(ks_planeeq2, kaleido);
    vec4 world = k_to_w * kaleido;
    v_world = world.xyz;
    // Rotations and reflections only: their upper 3x3 carries normals as it is.
    v_normal = mat3(k_to_w) * (mat3(o_to_k) * normal);
    vec4 eye = inverse(vp) * vec4(0.0, 0.0, 1.0, 0.0);
    v_eye = eye.xyz / eye.w;
    gl_Position = vp * world;
}
