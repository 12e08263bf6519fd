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

// The camera sits where the clip-space x, y and w of a point all vanish: the meeting point of the
// planes given by rows 0, 1 and 3 of the view-projection matrix.
vec3 eyeOf(mat4 m) {
    mat4 rows = transpose(m);
    vec3 cross13 = cross(rows[1].xyz, rows[3].xyz);
    vec3 cross30 = cross(rows[3].xyz, rows[0].xyz);
    vec3 cross01 = cross(rows[0].xyz, rows[1].xyz);
    return -(rows[0].w * cross13 + rows[1].w * cross30 + rows[3].w * cross01) / dot(rows[0].xyz, cross13);
}

void main() {
    vec4 kaleido = o_to_k * position;
    gl_ClipDistance[0] = dot(ks_planeeq0, kaleido);
    gl_ClipDistance[1] = dot(ks_planeeq1, kaleido);
    gl_ClipDistance[2] = dot(ks_planeeq2, kaleido);
    vec4 world = k_to_w * kaleido;
    v_world = world.xyz;
    // Rotations and reflections only: their upper 3x3 carries normals as it is.
    v_normal = mat3(k_to_w) * (mat3(o_to_k) * normal);
    v_eye = eyeOf(vp);
    gl_Position = vp * world;
}
