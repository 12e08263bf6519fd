// The cube-map fisheye pass: a scene's drawer renders five faces of a cube map around the camera
// (face 0, behind the camera, is never drawn), and the program "cubemap_to_screen_fish" unrolls them
// into a wide-angle picture in the output target. The resources (cube map, framebuffer, depth
// renderbuffer, program) belong to this copy of the plug-in: made once, never freed. GL is reached
// through this module's entry-point table, so a plug-in loads its table (loadSceneGl) first.
#pragma once

#include "contract/renderRecords.h"
#include "scenes/common/sceneMath.h"

#include <cstdint>

class igfxContext;
class iModuleInput;
class iSceneDrawer;
struct SceneCamera;

// The show's face size.
constexpr int32_t kCubemapFaceSize = 2048;
constexpr const char* kCubemapFisheyeProgram = "cubemap_to_screen_fish";

// The size the resources will be made with; a smaller one lets tests render quickly. Only before
// the resources exist: afterwards one warning line, and the size stays.
void setCubemapFaceSize(int32_t size);
int32_t cubemapFaceSize();

// Makes the resources once (loads the program, allocates the six faces, the framebuffer and the depth
// renderbuffer, and clears every face to transparent black so no undefined memory is ever sampled).
// Call from init: made on the first frame they would stall the show. Later calls return true at
// once; false (with one error line) when the framebuffer is incomplete.
bool createCubemapResources(igfxContext* gfx);
bool cubemapResourcesCreated();
// The cube map as a texture record (target GL_TEXTURE_CUBE_MAP); null before the resources exist.
const Texture* cubemapTexture();
// Forgets the resources (deleting the GL objects), so a test can make them again.
void resetCubemapResourcesForTests();

// The 90-degree, aspect-1 projection of every face with the camera's near and far.
Matrix4 cubemapFaceProjection(float zNear, float zFar);
// The rotation of face k (0 to 5) applied after the camera's view: face k looks along +Z, -Z, +Y, -Y,
// -X, +X of view space for k = 0 ... 5 and lands on GL_TEXTURE_CUBE_MAP_POSITIVE_X + k.
const Matrix4& cubemapFaceBasis(int32_t face);

// Renders faces 1 to 5 through the drawer (prepare; drawScene and captureDepth with the face bound and
// cleared; drawAfterDepth in a second binding), restoring the caller's viewport after each, then
// draws the fisheye of width viewWidth into output (cleared first). Makes the resources first if init
// did not.
void cubemapFisheyePass(iModuleInput* input, SceneCamera& camera, float viewWidth, TempRenderTarget& output,
                        iSceneDrawer& drawer);
