// "blinn_notex", vertex stage: an untextured model placed with modelmat and mvp; the world position
// and normal go on to the fragment stage.
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 normal;

uniform mat4 mvp;
uniform mat4 modelmat;

out vec3 v_world;
out vec3 v_normal;

void main() {
    v_world = (modelmat * position).xyz;
    v_normal = mat3(modelmat) * normal;
    gl_Position = mvp * position;
}
