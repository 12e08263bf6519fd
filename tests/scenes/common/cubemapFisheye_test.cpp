// The cube-map fisheye pass against a recording GL table and the recording graphics context: what
// the resources are made of and that they are made once, the drawer's calls face by face with the
// face bound (never face 0), each face's view-projection looking the right way, the caller's
// viewport put back, and the fisheye draw with its uniforms.
#include "scenes/common/cubemapFisheye.h"

#include "scenes/common/iSceneDrawer.h"
#include "scenes/common/sceneCamera.h"
#include "support/glRecorder.h"
#include "support/sceneFakes.h"
#include "support/sceneRecordingGfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The fixture sets this face size, and the test expects it back in each face's glTexImage2D, in
// the depth renderbuffer's storage and in the per-face viewport.
constexpr int kFace = 64;
// The fake glGenTextures hands out this name, so the test can find it in glFramebufferTexture2D
// and in cubemapTexture().
constexpr GLuint kCubeName = 7;

// Face n is attached at GL_COLOR_ATTACHMENT0 + n, so this builds the transcript entry that selects
// face n; face 3, for example, gives glDrawBuffer with GL_COLOR_ATTACHMENT0 + 3.
std::string drawBufferCall(int face) { return glCall("glDrawBuffer", GL_COLOR_ATTACHMENT0 + face); }

// Records each call into the GL transcript, so its place among the pass's GL calls can be checked,
// and keeps the matrices and the render state it was given.
class cRecordingDrawer final : public iSceneDrawer {
public:
    // The context is kept so that drawScene can record the render state in force while each face
    // is drawn.
    explicit cRecordingDrawer(igfxContext* gfx) : m_gfx(gfx) {}

    // Each drawer call goes into the same transcript as the GL calls, which lets the order test
    // place it between bindings.
    void prepare(iModuleInput*, const Matrix4& vp) override {
        cGlRecorder::record("drawer.prepare");
        prepared.push_back(vp);
    }
    void drawScene(iModuleInput*, const Matrix4& vp, const Vector4& eye) override {
        cGlRecorder::record("drawer.drawScene");
        drawn.push_back(vp);
        eyes.push_back(eye);
        // The packed bits are checked later: bits 24 to 39 for blending and the low four bits for
        // depth.
        states.push_back(renderStateBits(m_gfx->renderState()));
    }
    void captureDepth(iModuleInput*) override { cGlRecorder::record("drawer.captureDepth"); }
    void drawAfterDepth(iModuleInput*, const Vector4&, const Matrix4& vp, const Matrix4& projection,
                        const Matrix4& view) override {
        cGlRecorder::record("drawer.drawAfterDepth");
        after.push_back(vp);
        // The product is stored so the test can compare it against the vp that is passed in.
        afterProduct.push_back(projection * view);
    }

    std::vector<Matrix4> prepared, drawn, after, afterProduct;
    std::vector<Vector4> eyes;
    std::vector<uint64_t> states;

private:
    igfxContext* m_gfx;
};

class CubemapFisheye : public testing::Test {
protected:
    // The cube-map resources outlive a single test, because cubemapFaceSize still reports an old
    // size until the reset, so they are reset here and again in the destructor.
    CubemapFisheye() : m_input(&m_gfx, &m_sync) {
        resetCubemapResourcesForTests();
        setCubemapFaceSize(kFace);
        // Reporting a complete framebuffer lets createCubemapResources succeed; the call is still
        // recorded.
        gl.glCheckFramebufferStatus = [](GLenum target) -> GLenum {
            cGlRecorder::record(glCall("glCheckFramebufferStatus", target));
            return GL_FRAMEBUFFER_COMPLETE;
        };
        // Only names[0] is written, and the recorded count shows how many names were asked for.
        gl.glGenTextures = [](GLsizei count, GLuint* names) {
            cGlRecorder::record(glCall("glGenTextures", count));
            names[0] = kCubeName;
        };
        // The camera is off-axis and its up vector is tilted, so a face matrix that ignored the
        // camera's orientation would fail the axis test.
        m_camera.setEye(Vector4(1.0f, 2.0f, 9.0f, 1.0f));
        m_camera.setCentre(Vector4(0.0f, 1.0f, 0.0f, 1.0f));
        m_camera.setUp(Vector4(0.3f, 1.0f, 0.0f, 0.0f));
        m_camera.setProjection(125.0f, 1280.0f / 544.0f, 1.0f, 256.0f);
    }
    ~CubemapFisheye() override { resetCubemapResourcesForTests(); }

    // Each pass renders into a fresh full-scale output target, with a default view width of 1.5.
    void runPass(float viewWidth = 1.5f) {
        TempRenderTarget output = m_gfx.tempRenderTargetScaled(1);
        cubemapFisheyePass(&m_input, m_camera, viewWidth, output, m_drawer);
    }

    // This counts exact matches; countPrefix counts calls whose later arguments, such as generated
    // names, are not known.
    size_t count(const std::string& call) const {
        return static_cast<size_t>(std::count(m_gl.calls().begin(), m_gl.calls().end(), call));
    }
    size_t countPrefix(const std::string& prefix) const {
        return static_cast<size_t>(std::count_if(m_gl.calls().begin(), m_gl.calls().end(),
                                                 [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    cGlRecorder m_gl;
    cSceneRecordingGfx m_gfx{1280, 544};
    cLoggingSync m_sync;
    cFakeModuleInput m_input;
    SceneCamera m_camera;
    cRecordingDrawer m_drawer{&m_gfx};
};

TEST_F(CubemapFisheye, MakesSixFacesOnTheirAttachmentsADepthBufferAndClearsEveryFaceOnce) {
    ASSERT_TRUE(createCubemapResources(&m_gfx));
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const GLenum target = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
        EXPECT_EQ(count(glCall("glTexImage2D", target, 0, GL_RGBA, kFace, kFace, 0, GL_RGBA, GL_FLOAT, nullptr)), 1u);
        EXPECT_EQ(count(glCall("glFramebufferTexture2D", GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + face, target,
                               kCubeName, 0)),
                  1u);
        // Cleared: its draw buffer selected, then a colour clear.
        const auto& calls = m_gl.calls();
        // The search starts at the first black clear colour; face n's draw buffer must follow it,
        // and the very next call must be the colour clear.
        const auto clearing = std::find(calls.begin(), calls.end(), glCall("glClearColor", 0.0f, 0.0f, 0.0f, 0.0f));
        const auto selected = std::find(clearing, calls.end(), drawBufferCall(face));
        ASSERT_NE(selected, calls.end());
        EXPECT_EQ(*(selected + 1), glCall("glClear", GL_COLOR_BUFFER_BIT));
    }
    EXPECT_EQ(count(glCall("glRenderbufferStorage", GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kFace, kFace)), 1u);
    EXPECT_EQ(countPrefix("glFramebufferRenderbuffer(" + std::to_string(GL_FRAMEBUFFER) + ", " +
                          std::to_string(GL_DEPTH_ATTACHMENT)),
              1u);
    EXPECT_EQ(count(glCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR)), 1u);
    EXPECT_EQ(count(glCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE)), 1u);
    // The clear leaves the caller's clear colour and framebuffer as they were.
    EXPECT_EQ(m_gl.calls().back(), glCall("glBindRenderbuffer", GL_RENDERBUFFER, 0));
    EXPECT_EQ(m_gfx.eventsOf("loadProgram").size(), 1u);

    const Texture* cube = cubemapTexture();
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->target, static_cast<uint32_t>(GL_TEXTURE_CUBE_MAP));
    EXPECT_EQ(cube->name, kCubeName);
    EXPECT_EQ(cube->width, kFace);
    EXPECT_EQ(cube->format, 3);

    // Frames (and a second init) make nothing new.
    m_gl.clear();
    // A second create after success must return true and generate nothing, and neither must two
    // passes; the checks below look for any generating call.
    EXPECT_TRUE(createCubemapResources(&m_gfx));
    runPass();
    runPass();
    for (const char* maker : {"glGenTextures", "glTexImage2D", "glGenFramebuffers", "glGenRenderbuffers",
                              "glRenderbufferStorage", "glFramebufferTexture2D"}) {
        EXPECT_EQ(countPrefix(std::string(maker) + "("), 0u) << maker;
    }
    EXPECT_EQ(m_gfx.eventsOf("loadProgram").size(), 1u);
}

TEST_F(CubemapFisheye, DrawsFacesOneToFiveWithTheDrawersCallsInOrderAndNeverFaceZero) {
    ASSERT_TRUE(createCubemapResources(&m_gfx));
    m_gl.clear();
    runPass();
    const auto& calls = m_gl.calls();
    // Face 0, the one behind the camera, is never selected as a draw buffer in a frame.
    EXPECT_EQ(count(drawBufferCall(0)), 0u);

    // Per face: prepare before its binding; drawScene and captureDepth with it bound; back to the
    // screen; bound again with the face's viewport set directly; drawAfterDepth; back to the screen.
    auto at = calls.begin();
    // next moves the shared iterator forward, so each expected call must appear after the previous
    // one; a missing call fails that face.
    const auto next = [&](const std::string& call) {
        at = std::find(at, calls.end(), call);
        return at != calls.end();
    };
    for (int face = 1; face <= 5; ++face) {
        SCOPED_TRACE(face);
        ASSERT_TRUE(next("drawer.prepare"));
        ASSERT_TRUE(next(drawBufferCall(face)));
        ASSERT_TRUE(next("drawer.drawScene"));
        ASSERT_TRUE(next("drawer.captureDepth"));
        ASSERT_TRUE(next(glCall("glBindFramebuffer", GL_FRAMEBUFFER, 0)));
        ASSERT_TRUE(next(drawBufferCall(face)));
        ASSERT_TRUE(next(glCall("glViewport", 0, 0, kFace, kFace)));
        ASSERT_TRUE(next("drawer.drawAfterDepth"));
        ASSERT_TRUE(next(glCall("glBindFramebuffer", GL_FRAMEBUFFER, 0)));
    }
    EXPECT_EQ(count("drawer.drawScene"), 5u);
    // The iterator now sits at face 5's last unbind, so finding no further prepare shows that
    // exactly five faces are drawn.
    EXPECT_FALSE(next("drawer.prepare")); // nothing after face 5

    // Each face drawn with ONE/ZERO colour, ONE/ONE alpha, depth LESS with writes.
    for (uint64_t state : m_drawer.states) {
        EXPECT_EQ((state >> 24) & 0xFFFF, 0x1101u);
        // The depth function sits above a write flag in bit 0.
        EXPECT_EQ(state & 0xF, static_cast<uint64_t>(kDepthLess << 1 | 1));
    }
    // Every face receives the camera's own eye; only x and z are checked.
    for (const Vector4& eye : m_drawer.eyes) {
        EXPECT_FLOAT_EQ(eye.x, 1.0f);
        EXPECT_FLOAT_EQ(eye.z, 9.0f);
    }
}

TEST_F(CubemapFisheye, EachFaceLooksAlongItsAxisOfViewSpace) {
    runPass();
    ASSERT_EQ(m_drawer.drawn.size(), 5u);
    // View space's axes in world space, from the camera's own look-at.
    const Matrix4 view = lookAtMatrix(m_camera.eye, m_camera.centre, m_camera.up);
    const Matrix4 toWorld = inverse(view);
    // Indexed by face: 0 is +z (behind a camera that looks down -z), 1 is -z (ahead), 2 and 3 are
    // +y and -y, and 4 and 5 are -x and +x.
    const float axes[6][3] = {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {1, 0, 0}};
    for (int face = 1; face <= 5; ++face) {
        SCOPED_TRACE(face);
        const Matrix4& vp = m_drawer.drawn[static_cast<size_t>(face - 1)];
        // This is a point 10 units along the face's axis, taken into world space.
        const Vector4 ahead = toWorld * Vector4(10 * axes[face][0], 10 * axes[face][1], 10 * axes[face][2], 1.0f);
        const Vector4 clip = vp * ahead;
        // A positive w puts the point in front of the face; x and y near zero put it at the face's
        // centre; and since 10 lies between the near plane at 1 and the far plane at 256, z stays
        // inside the depth range.
        ASSERT_GT(clip.w, 0.0f);
        EXPECT_NEAR(clip.x / clip.w, 0.0f, 1e-4f);
        EXPECT_NEAR(clip.y / clip.w, 0.0f, 1e-4f);
        EXPECT_LT(std::fabs(clip.z / clip.w), 1.0f);
        // The opposite direction is behind the face.
        const Vector4 behind =
            toWorld * Vector4(-10 * axes[face][0], -10 * axes[face][1], -10 * axes[face][2], 1.0f);
        // A negative w means the opposite point lies behind that face's projection.
        EXPECT_LT((vp * behind).w, 0.0f);
        // The same matrix reaches prepare and drawAfterDepth, and there it is P times W.
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(m_drawer.prepared[static_cast<size_t>(face - 1)].m[i], vp.m[i]);
            EXPECT_FLOAT_EQ(m_drawer.after[static_cast<size_t>(face - 1)].m[i], vp.m[i]);
            // The product is recomputed separately and rounds differently, so it is compared with
            // a tolerance rather than exactly.
            EXPECT_NEAR(m_drawer.afterProduct[static_cast<size_t>(face - 1)].m[i], vp.m[i], 1e-4f);
        }
    }
}

TEST_F(CubemapFisheye, RestoresTheViewportAndDrawsTheFisheyeWithItsUniforms) {
    // The y offset of 88 differs from the face viewport and from the full screen, so the restored
    // viewport can be told apart.
    m_gfx.setViewport(0, 88, 1280, 544);
    runPass(2.25f);
    const auto viewports = m_gfx.eventsOf("setViewport");
    // Each face: set to the face size, then back to the caller's.
    int restored = 0;
    // Wherever a face viewport was set, the next viewport must be the caller's; this has to happen
    // five times, once per face.
    for (size_t i = 1; i < viewports.size(); ++i) {
        if (viewports[i - 1].values == std::vector<float>{0, 0, kFace, kFace}) {
            EXPECT_EQ(viewports[i].values, (std::vector<float>{0, 88, 1280, 544}));
            ++restored;
        }
    }
    EXPECT_EQ(restored, 5);

    const std::string transcript = m_gfx.transcript();
    const auto binds = m_gfx.eventsOf("bind");
    ASSERT_FALSE(binds.empty());
    EXPECT_EQ(binds.back().number, 3);
    const auto draws = m_gfx.eventsOf("draw");
    ASSERT_EQ(draws.size(), 1u) << transcript;
    EXPECT_EQ(draws[0].name, "fullscreenQuad");
    EXPECT_EQ(draws[0].program, "cubemap_to_screen_fish");
    // The fisheye draw's blend bits differ from the faces' 0x1101.
    EXPECT_EQ((draws[0].state >> 24) & 0xFFFF, 0x1151u);
    // The view width is copied into all four components; the resolution holds the size and its
    // reciprocals, 1280, 544, 1/1280 and 1/544.
    EXPECT_EQ(m_gfx.lastValues("setVector", "viewwidth"), (std::vector<float>{2.25f, 2.25f, 2.25f, 2.25f}));
    EXPECT_EQ(m_gfx.lastValues("setVector", "resolution"),
              (std::vector<float>{1280, 544, 1.0f / 1280, 1.0f / 544}));
    const Matrix4 identity = identityMatrix();
    // The full-screen quad is drawn with an identity mvp.
    EXPECT_EQ(m_gfx.lastValues("setMatrix", "mvp"), std::vector<float>(identity.m, identity.m + 16));
    EXPECT_EQ(m_gfx.eventsOf("setTexture").size(), 1u);
    EXPECT_EQ(m_gfx.eventsOf("unbind").size(), 1u);
}

TEST_F(CubemapFisheye, WithoutThePluginsEntryPointsItSaysSoAndDrawsNoFace) {
    // Removing this one entry point is enough for the pass to log the error and skip every face.
    gl.glGenFramebuffers = nullptr;
    testing::internal::CaptureStderr();
    runPass();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("## ERRR: cubemap: this plug-in's GL entry points are not loaded"), std::string::npos) << log;
    EXPECT_TRUE(m_drawer.drawn.empty());
    EXPECT_EQ(m_gfx.eventsOf("draw").size(), 0u);
    const auto binds = m_gfx.eventsOf("bind");
    ASSERT_EQ(binds.size(), 1u); // the output is still cleared
    EXPECT_EQ(binds[0].number, 3);
}

TEST_F(CubemapFisheye, AnIncompleteFramebufferIsReportedAndNeverDrawnInto) {
    // With an incomplete status, creation returns false and the later pass must select no face;
    // face 3 is used as the sample.
    gl.glCheckFramebufferStatus = [](GLenum) -> GLenum { return GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT; };
    testing::internal::CaptureStderr();
    EXPECT_FALSE(createCubemapResources(&m_gfx));
    runPass();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("## ERRR: cubemap: framebuffer incomplete"), std::string::npos) << log;
    EXPECT_TRUE(m_drawer.drawn.empty());
    EXPECT_EQ(count(drawBufferCall(3)), 0u);
}

TEST_F(CubemapFisheye, TheFaceSizeIsFixedOnceMade) {
    ASSERT_TRUE(createCubemapResources(&m_gfx));
    testing::internal::CaptureStderr();
    // Once the resources exist, a new size is refused with a warning; only the reset brings back
    // the default size.
    setCubemapFaceSize(2048);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("# warn: "), std::string::npos);
    EXPECT_EQ(cubemapFaceSize(), kFace);
    resetCubemapResourcesForTests();
    EXPECT_EQ(cubemapFaceSize(), kCubemapFaceSize); // the show's size again
}

} // namespace
