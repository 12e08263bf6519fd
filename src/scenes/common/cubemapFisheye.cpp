// The cube-map fisheye pass and its per-plug-in resources.
#include "scenes/common/cubemapFisheye.h"

#include "contract/iModuleInput.h"
#include "contract/iRenderTarget.h"
#include "contract/igfxContext.h"
#include "report/engineAssert.h"
#include "gfx/gl/glTable.h"
#include "scenes/common/iSceneDrawer.h"
#include "scenes/common/sceneCamera.h"

#include <iostream>
#include <string>

namespace {

// Texture-format index of GL_RGBA in the engine's format table.
constexpr int32_t kCubemapFormatIndex = 3;
constexpr int kFaces = 6;

// The one set of resources per loaded copy. created is set before any GL object is made, so a
// failed attempt is never retried; usable keeps the completeness result for later calls.
struct CubemapResources {
    bool created = false;
    bool usable = false; // the framebuffer is complete
    int32_t faceSize = kCubemapFaceSize;
    GLuint texture = 0;
    GLuint framebuffer = 0;
    GLuint depth = 0;
    Texture record;
};

CubemapResources g_cubemap;

// The three vectors become the columns of the upper 3x3; the fourth row and column stay identity,
// so the result is a pure rotation or mirror with no translation.
Matrix4 basisFromColumns(const float (&c0)[3], const float (&c1)[3], const float (&c2)[3]) {
    Matrix4 m = identityMatrix();
    for (int r = 0; r < 3; ++r) {
        m(r, 0) = c0[r];
        m(r, 1) = c1[r];
        m(r, 2) = c2[r];
    }
    return m;
}

// Built once, on the first call.
const Matrix4* faceBases() {
    static const Matrix4 bases[kFaces] = {
        basisFromColumns({1, 0, 0}, {0, -1, 0}, {0, 0, -1}),  // looks along +Z
        basisFromColumns({-1, 0, 0}, {0, -1, 0}, {0, 0, 1}),  // -Z: straight ahead
        basisFromColumns({0, -1, 0}, {0, 0, -1}, {1, 0, 0}),  // +Y
        basisFromColumns({0, 1, 0}, {0, 0, 1}, {1, 0, 0}),    // -Y
        basisFromColumns({0, 0, 1}, {0, -1, 0}, {1, 0, 0}),   // -X
        basisFromColumns({0, 0, -1}, {0, -1, 0}, {-1, 0, 0}), // +X
    };
    return bases;
}

// Draw and read both go to the face's colour attachment; attachment k holds cube face
// GL_TEXTURE_CUBE_MAP_POSITIVE_X + k, as attached at creation.
void bindFace(int face) {
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, g_cubemap.texture);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, g_cubemap.framebuffer);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, g_cubemap.depth);
    gl.glDrawBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(face));
    gl.glReadBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(face));
}

// The viewport is set through gfx rather than GL directly, so the context's own copy of it matches
// GL again.
void restoreViewport(igfxContext* gfx, const int32_t (&viewport)[4]) {
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gfx->setViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

// Every face starts transparent black: face 0 is never drawn, yet a wide fisheye samples it. The
// caller's clear colour, colour mask and viewport are put back, so the render-state cache stays true.
void clearAllFaces() {
    GLfloat clearColour[4] = {0, 0, 0, 0};
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint viewport[4] = {0, 0, 0, 0};
    // The caller's clear colour, mask and viewport are read first so they can be put back after
    // the clears.
    gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    gl.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    gl.glGetIntegerv(GL_VIEWPORT, viewport);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl.glViewport(0, 0, g_cubemap.faceSize, g_cubemap.faceSize);
    for (int face = 0; face < kFaces; ++face) {
        gl.glDrawBuffer(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(face));
        gl.glClear(GL_COLOR_BUFFER_BIT);
    }
    // Leaves the framebuffer drawing to attachment 0, as it was set up at creation.
    gl.glDrawBuffer(GL_COLOR_ATTACHMENT0);
    gl.glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    gl.glColorMask(mask[0], mask[1], mask[2], mask[3]);
    gl.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}

} // namespace

// For example, 256 before creation is taken; 0 or -5 only prints an error line; any size after
// creation only warns. The size stays unchanged in both failing cases.
void setCubemapFaceSize(int32_t size) {
    if (g_cubemap.created) {
        reportWarning("cubemap: face size fixed once the resources exist");
        return;
    }
    if (size < 1) {
        std::cerr << "## ERRR: cubemap: face size " << size << " is not positive" << std::endl;
        return;
    }
    g_cubemap.faceSize = size;
}

int32_t cubemapFaceSize() { return g_cubemap.faceSize; }

bool cubemapResourcesCreated() { return g_cubemap.created; }

const Texture* cubemapTexture() { return g_cubemap.created ? &g_cubemap.record : nullptr; }

bool createCubemapResources(igfxContext* gfx) {
    if (g_cubemap.created) {
        return g_cubemap.usable;
    }
    if (gl.glGenFramebuffers == nullptr || gl.glTexImage2D == nullptr) {
        std::cerr << "## ERRR: cubemap: this plug-in's GL entry points are not loaded" << std::endl;
        return false;
    }
    g_cubemap.created = true;
    // Read once so the faces, the depth renderbuffer and the record all share one size.
    const GLsizei size = g_cubemap.faceSize;
    gfx->loadProgram(kCubemapFisheyeProgram, "data/shaders/cubemap_to_screen_fish.vert",
                     "data/shaders/cubemap_to_screen_fish.frag");

    gl.glActiveTexture(GL_TEXTURE0);
    gl.glGenTextures(1, &g_cubemap.texture);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, g_cubemap.texture);
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    // The faces are allocated with no data; their contents are undefined until clearAllFaces runs.
    for (int face = 0; face < kFaces; ++face) {
        gl.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), 0, GL_RGBA, size, size, 0,
                        GL_RGBA, GL_FLOAT, nullptr);
    }

    gl.glGenFramebuffers(1, &g_cubemap.framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, g_cubemap.framebuffer);
    gl.glGenRenderbuffers(1, &g_cubemap.depth);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, g_cubemap.depth);
    // A single depth renderbuffer serves all six faces; the pass clears it again before each face.
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size, size);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g_cubemap.depth);
    // Colour attachment k is cube face POSITIVE_X + k; bindFace and clearAllFaces rely on this
    // pairing.
    for (int face = 0; face < kFaces; ++face) {
        gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(face),
                                  GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), g_cubemap.texture, 0);
    }
    gl.glDrawBuffer(GL_COLOR_ATTACHMENT0);
    gl.glReadBuffer(GL_COLOR_ATTACHMENT0);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    bool complete = true;
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        std::cerr << "## ERRR: cubemap: framebuffer incomplete (status 0x" << std::hex << status << std::dec
                  << ")" << std::endl;
        complete = false;
    } else {
        // Clears only run on a complete framebuffer; an incomplete one leaves the faces undefined
        // but also unusable.
        clearAllFaces();
    }
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);

    // The record is filled even when the framebuffer is incomplete, so cubemapTexture returns it
    // whenever creation was attempted.
    g_cubemap.record.target = GL_TEXTURE_CUBE_MAP;
    g_cubemap.record.name = g_cubemap.texture;
    g_cubemap.record.width = size;
    g_cubemap.record.height = size;
    g_cubemap.record.format = kCubemapFormatIndex;
    g_cubemap.usable = complete;
    return complete;
}

// GL objects are deleted only if they were made and the delete entry points are loaded. The reset
// also restores faceSize to kCubemapFaceSize, so a test that shrank it must set it again.
void resetCubemapResourcesForTests() {
    if (g_cubemap.created) {
        if (gl.glDeleteTextures != nullptr && g_cubemap.texture != 0) {
            gl.glDeleteTextures(1, &g_cubemap.texture);
        }
        if (gl.glDeleteFramebuffers != nullptr && g_cubemap.framebuffer != 0) {
            gl.glDeleteFramebuffers(1, &g_cubemap.framebuffer);
        }
        if (gl.glDeleteRenderbuffers != nullptr && g_cubemap.depth != 0) {
            gl.glDeleteRenderbuffers(1, &g_cubemap.depth);
        }
    }
    g_cubemap = CubemapResources{};
}

// Unit x and y scales give a 90-degree field of view, because tan 45 degrees is 1. With zNear 1
// and zFar 100: p(2,2) = 101 / -99 ≈ -1.020 and p(2,3) = 200 / -99 ≈ -2.020. p(3,2) = -1 makes w =
// -z.
Matrix4 cubemapFaceProjection(float zNear, float zFar) {
    Matrix4 p;
    for (float& element : p.m) {
        element = 0.0f;
    }
    p(0, 0) = 1.0f;
    p(1, 1) = 1.0f;
    p(2, 2) = (zNear + zFar) / (zNear - zFar);
    p(2, 3) = 2.0f * zFar * zNear / (zNear - zFar);
    p(3, 2) = -1.0f;
    return p;
}

// Out-of-range faces are clamped, not reported: -1 gives face 0 and 9 gives face 5.
const Matrix4& cubemapFaceBasis(int32_t face) {
    const int32_t k = face < 0 ? 0 : (face >= kFaces ? kFaces - 1 : face);
    return faceBases()[k];
}

void cubemapFisheyePass(iModuleInput* input, SceneCamera& camera, float viewWidth, TempRenderTarget& output,
                        iSceneDrawer& drawer) {
    igfxContext* gfx = input->getGfx();
    // A missing output target is reported, and nothing is rendered, not even the faces.
    if (output.target == nullptr) {
        reportAssertion("(m_rt) rendertarget invalidated");
        return;
    }
    if (!createCubemapResources(gfx)) {
        // Nothing to unroll: the output stays cleared rather than showing unmade faces.
        output.target->bind(gfx, 3);
        output.target->unbind(gfx);
        return;
    }
    // Taken from the resources, because the size is fixed once they exist.
    const int32_t size = g_cubemap.faceSize;
    const int32_t zero = 0;

    const Matrix4 projection = cubemapFaceProjection(camera.zNear, camera.zFar);
    const Matrix4 view = lookAtMatrix(camera.eye, camera.centre, camera.up);
    // The viewport is copied because the loop sets it for each face; each face restores this copy,
    // and the final resolution uses it.
    int32_t viewport[4] = {0, 0, 0, 0};
    const int32_t* current = gfx->getViewport();
    for (int i = 0; i < 4; ++i) {
        viewport[i] = current[i];
    }

    // Starts at 1: face 0 is left as cleared at creation.
    for (int face = 1; face < kFaces; ++face) {
        // The face rotation is applied after the camera's view, so it turns view space itself.
        const Matrix4 faceView = cubemapFaceBasis(face) * view;
        const Matrix4 faceViewProjection = projection * faceView;
        drawer.prepare(input, faceViewProjection);

        bindFace(face);
        gfx->setViewport(zero, zero, size, size);
        RenderState& state = gfx->renderState();
        setBlendWord(state, 0x1101);
        state.depthFunction = kDepthLess;
        state.depthWrite = 1;
        gfx->clear(3);
        drawer.drawScene(input, faceViewProjection, camera.eye);
        drawer.captureDepth(input);
        restoreViewport(gfx, viewport);

        // restoreViewport unbound the framebuffer, so the face is bound again. Here the viewport
        // is set in GL directly, not through gfx, and is put back through gfx just after.
        bindFace(face);
        gl.glViewport(0, 0, size, size);
        drawer.drawAfterDepth(input, camera.eye, faceViewProjection, projection, faceView);
        restoreViewport(gfx, viewport);
    }

    output.target->bind(gfx, 3);
    setBlendWord(gfx->renderState(), 0x1151);
    gfx->useProgramByName(kCubemapFisheyeProgram);
    const Matrix4 identity = identityMatrix();
    gfx->setMatrix(kCubemapFisheyeProgram, "mvp", identity.data());
    gfx->setTexture(kCubemapFisheyeProgram, "cubetex", &g_cubemap.record);
    // The same width goes into all four components.
    const float width[4] = {viewWidth, viewWidth, viewWidth, viewWidth};
    gfx->setVector(kCubemapFisheyeProgram, "viewwidth", width);
    const float w = static_cast<float>(viewport[2]);
    const float h = static_cast<float>(viewport[3]);
    // The saved caller viewport gives the size and its reciprocals; a zero size gives 0 instead of
    // a division by zero. For example, 1920x1080 gives {1920, 1080, ≈0.000521, ≈0.000926}.
    const float resolution[4] = {w, h, w > 0.0f ? 1.0f / w : 0.0f, h > 0.0f ? 1.0f / h : 0.0f};
    gfx->setVector(kCubemapFisheyeProgram, "resolution", resolution);
    gfx->drawFullscreenQuad();
    output.target->unbind(gfx);
}
