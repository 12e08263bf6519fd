// "radial", vertex stage: the model placed in the world by modelmat and on screen by vp. The
// world-space eye is recovered from vp (the view-space origin is the point clip space sends to w = 0
// on the axis), so the fragment stage can light by the view direction without a further uniform.
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 normal;

uniform mat4 vp;
uniform mat4 modelmat;

out vec3 v_world;
out vec3 v_normal;
out vec3 v_eye;

void main() {
    vec4 world = modelmat * position;
    v_world = world.xyz;
    v_normal = mat3(modelmat) * normal;
    vec4 eye = inverse(vp) * vec4(0.0, 0.0, 1.0, 0.0);
    v_eye = eye.xyz / eye.w;
    gl_Position = vp * world;
}
