// The model and picture files each scene loads in `init`, by the paths the scenes name (relative to
// the folder above bin/, case as written), and the greeting models' codes. The data build makes every
// file listed here (its CMakeLists.txt reads the paths from this header), the generator names the
// greeting files from the codes, and the tests check the run tree against the list.
#pragma once

namespace scenefiles {

struct SceneFile {
    const char* scene; // the scene's name
    const char* path;
};

// The twelve greetings of the destruction scene: "data/models/Greet_" + code + ".DAE", the pieces of
// `word` flying apart.
struct Greeting {
    const char* code;
    const char* word;
};

inline constexpr Greeting kGreetings[12] = {
    {"KLV", "KLAVIK"}, {"ORB", "ORBITANE"}, {"ZYN", "ZYNTRA"},  {"VEX", "VEXILLO"},
    {"MUR", "MURMEL"}, {"PLX", "PLEXOR"},   {"TRN", "TARNWIK"}, {"GLM", "GLIMMA"},
    {"NOV", "NOVALUX"}, {"RHO", "RHOMBIK"}, {"SKV", "SKYVERN"}, {"QTZ", "QUETZO"},
};

inline constexpr SceneFile kSceneFiles[] = {
    {"kaleido3d", "data/textures/zet_logo_ana.jpg"},
    {"kaleido3d", "data/textures/zorblit_ana.jpg"},
    {"kaleido3d", "data/textures/bg_stripes.jpg"},
    {"kaleido3d", "data/models/sphere_explode2_r10.obj"},
    {"kaleido3d", "data/models/quadsphere.obj"},
    {"kaleido3d", "data/models/octaframe.obj"},
    {"collidostairs", "data/models/kolidostairs.obj"},
    {"collidostairs", "data/models/kolidostairs_box.obj"},
    {"collidostairs", "data/models/kolidostairs_light.obj"},
    {"collidostairs", "data/models/kolidostairs_textWhite.obj"},
    {"collidostairs", "data/models/kolidostairs_textBlack.obj"},
    {"collidostairs", "data/textures/box_light.png"},
    {"collidostairs", "data/textures/stair_light.png"},
    {"destruction", "data/models/Greet_KLV.DAE"},
    {"destruction", "data/models/Greet_ORB.DAE"},
    {"destruction", "data/models/Greet_ZYN.DAE"},
    {"destruction", "data/models/Greet_VEX.DAE"},
    {"destruction", "data/models/Greet_MUR.DAE"},
    {"destruction", "data/models/Greet_PLX.DAE"},
    {"destruction", "data/models/Greet_TRN.DAE"},
    {"destruction", "data/models/Greet_GLM.DAE"},
    {"destruction", "data/models/Greet_NOV.DAE"},
    {"destruction", "data/models/Greet_RHO.DAE"},
    {"destruction", "data/models/Greet_SKV.DAE"},
    {"destruction", "data/models/Greet_QTZ.DAE"},
    {"destruction", "data/models/Tower_01.DAE"},
    {"destruction", "data/models/inv_sphere_r10_vert_uv.obj"},
    {"destruction", "data/textures/bg_purple.png"},
    {"attractor", "data/models/bg_tubes.dae"},
};

} // namespace scenefiles
