// "radial", vertex stage: the model placed in the world by modelmat and on screen by vp. The
// world-space eye is recovered from vp, so the fragment stage lights by the view direction without
// a further uniform.
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 normal;

uniform mat4 vp;
uniform mat4 modelmat;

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
    vec4 world = modelmat * position;
    v_world = world.xyz;
    v_normal = mat3(modelmat) * normal;
    v_eye = eyeOf(vp);
    gl_Position = vp * world;
}
