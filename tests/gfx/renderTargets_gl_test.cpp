// Render targets and the pool on a real GL context: the pre-filled sizes of both window
// configurations, reuse order, viewport save and restore, shared depth copies, and pixels drawn into
// a target.
#include "gfx/gfxContext.h"

#include "contract/iRenderTarget.h"
#include "gfx/cRenderTarget_fbo.h"
#include "contract/glWindow.h"
#include "support/glContext.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// Centres the letterbox vertically: viewportY is (height - viewportHeight) / 2. That gives 131 for
// 1080 and 817, and 88 for 720 and 544.
GlWindow windowFor(int32_t width, int32_t height, int32_t viewportHeight) {
    GlWindow window;
    window.settings.width = width;
    window.settings.height = height;
    window.settings.viewportY = (height - viewportHeight) / 2;
    window.settings.viewportWidth = width;
    window.settings.viewportHeight = viewportHeight;
    return window;
}

// init is given the window's address, and the heap allocation keeps that address fixed while the
// struct lives. gfx is declared after window, so it is destroyed first.
struct Initialised {
    GlWindow window;
    gfxContext gfx;
    std::string out;
    std::string err;
};

std::unique_ptr<Initialised> initialise(int32_t width, int32_t height, int32_t viewportHeight) {
    auto made = std::make_unique<Initialised>();
    made->window = windowFor(width, height, viewportHeight);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    made->gfx.init(&made->window);
    made->out = testing::internal::GetCapturedStdout();
    made->err = testing::internal::GetCapturedStderr();
    return made;
}

// Sizes of the pooled targets, counted.
std::map<std::pair<int, int>, int> pooledSizes(gfxContext& gfx) {
    // Counts how many free targets the pool holds of each width and height.
    std::map<std::pair<int, int>, int> sizes;
    for (const auto& size : gfx.pool().freeSizes()) {
        ++sizes[size];
    }
    return sizes;
}

TEST(RenderTargets, PoolIsFilledForTheFullHdLetterboxWithTheDivisibilityWarning) {
    ASSERT_TRUE(ensureGlContext());
    auto ctx = initialise(1920, 1080, 817);
    EXPECT_NE(ctx->err.find("# WARN: rtsiz not div by 8\n"), std::string::npos);
    // Each level halves the one above it, rounding down, so 817 becomes 408, 204, 102, 51 and 25.
    // The counts 5 + 4 + 3 + 3 + 3 + 2 add up to 20.
    const std::map<std::pair<int, int>, int> expected{{{1920, 817}, 5}, {{960, 408}, 4}, {{480, 204}, 3},
                                                     {{240, 102}, 3},  {{120, 51}, 3},  {{60, 25}, 2}};
    EXPECT_EQ(pooledSizes(ctx->gfx), expected);
    testing::internal::CaptureStdout();
    TempRenderTarget half = ctx->gfx.tempRenderTarget(960, 408);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "a pooled size never allocates at run time";
}

// 544 is 68 * 8, so no size warning is printed, and the pool again holds 20 targets.
TEST(RenderTargets, PoolForTheHdLetterboxNeedsNoWarning) {
    ASSERT_TRUE(ensureGlContext());
    auto ctx = initialise(1280, 720, 544);
    EXPECT_EQ(ctx->err.find("rtsiz"), std::string::npos);
    EXPECT_EQ(ctx->gfx.pool().freeCount(), 20);
    EXPECT_EQ(ctx->gfx.getViewport()[1], 88);
}

TEST(RenderTargets, RuntimeSizeWarnsOnceAndReleaseOrderDecidesReuse) {
    ASSERT_TRUE(ensureGlContext());
    auto ctx = initialise(1280, 720, 544);
    gfxContext& gfx = ctx->gfx;
    testing::internal::CaptureStdout();
    iRenderTarget* first = nullptr;
    {
        // 1000x500 is not one of the pooled sizes, so it is allocated with one warning. It is
        // released when the block ends and handed back on the next request, which prints nothing.
        TempRenderTarget odd = gfx.tempRenderTarget(1000, 500);
        first = odd.target;
    }
    {
        TempRenderTarget again = gfx.tempRenderTarget(1000, 500);
        EXPECT_EQ(again.target, first);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "# performance-warning: allocated rendertarget runtime: 1000x500\n");

    // A size the pool was not filled with, so no older free target of that size comes first.
    testing::internal::CaptureStdout();
    TempRenderTarget a = gfx.tempRenderTarget(300, 100);
    TempRenderTarget b = gfx.tempRenderTarget(300, 100);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(a.target, b.target);
    iRenderTarget* targetA = a.target;
    iRenderTarget* targetB = b.target;
    gfx.releaseTempRenderTarget(a);
    gfx.releaseTempRenderTarget(b);
    gfx.releaseTempRenderTarget(a); // released already: nothing happens
    // The first target released is the first one reused: c receives targetA and d receives
    // targetB.
    TempRenderTarget c = gfx.tempRenderTarget(300, 100);
    TempRenderTarget d = gfx.tempRenderTarget(300, 100);
    EXPECT_EQ(c.target, targetA);
    EXPECT_EQ(d.target, targetB);
}

TEST(RenderTargets, UnbindingReturnsToTheWindowWithTheViewportSavedAtBind) {
    ASSERT_TRUE(ensureGlContext());
    auto ctx = initialise(1280, 720, 544);
    gfxContext& gfx = ctx->gfx;
    TempRenderTarget a = gfx.tempRenderTarget(640, 272);
    TempRenderTarget b = gfx.tempRenderTarget(320, 136);
    // Binding b saves the viewport set by a. Unbinding b puts that 640x272 viewport back but binds
    // framebuffer 0, the window.
    a.target->bind(&gfx, 0);
    b.target->bind(&gfx, 0);
    b.target->unbind(&gfx);
    const int32_t* viewport = gfx.getViewport();
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 272);
    GLint framebuffer = -1;
    // The real driver's framebuffer binding is queried directly, not the context's own record of
    // it.
    gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_EQ(framebuffer, 0);
}

TEST(RenderTargets, SameSizeTargetsShareOneDepthTextureAndDepthBuffer) {
    ASSERT_TRUE(ensureGlContext());
    auto ctx = initialise(1280, 720, 544);
    gfxContext& gfx = ctx->gfx;
    // Both targets are 1280x544. They get the same 16-bit depth texture and the same depth-stencil
    // object.
    TempRenderTarget a = gfx.tempRenderTarget(1280, 544);
    TempRenderTarget b = gfx.tempRenderTarget(1280, 544);
    Texture* depthA = gfx.depthTexture(a.target);
    Texture* depthB = gfx.depthTexture(b.target);
    EXPECT_EQ(depthA, depthB);
    EXPECT_EQ(depthA->format, kFormatDepth16);
    EXPECT_EQ(static_cast<cRenderTarget_fbo*>(a.target)->depthStencil(),
              static_cast<cRenderTarget_fbo*>(b.target)->depthStencil());
    EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(RenderTargets, ATargetWithoutDepthHasNoDepthTexture) {
    ASSERT_TRUE(ensureGlContext());
    auto ctx = initialise(1280, 720, 544);
    gfxContext& gfx = ctx->gfx;
    // Two sizes: a shared answer for every depthless target would have the first one's size.
    for (const int32_t width : {64, 32}) {
        SCOPED_TRACE(width);
        // Colour textures of 64x32 and then 32x16. Each target is made without depth and is owned
        // by its unique_ptr.
        Texture* colour = gfx.createTexture2D(width, width / 2, kFormatBGRA8, kFormatRGBA8, kWrapClampToEdge, nullptr);
        std::unique_ptr<iRenderTarget> target(gfx.createRenderTarget(colour, false));
        ASSERT_NE(target, nullptr);
        testing::internal::CaptureStderr();
        // A target without depth returns null and logs an error on every call.
        EXPECT_EQ(gfx.depthTexture(target.get()), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "## ERRR: depthTexture: the target has no depth buffer\n");
    }
    // A pooled target does have depth, and its depth texture matches its own 40x17 size.
    TempRenderTarget withDepth = gfx.tempRenderTarget(40, 17);
    Texture* depth = gfx.depthTexture(withDepth.target);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->width, 40);
    EXPECT_EQ(depth->height, 17);
    EXPECT_EQ(gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(RenderTargets, ClearingATargetFillsItsTexture) {
    ASSERT_TRUE(ensureGlContext());
    auto ctx = initialise(1280, 720, 544);
    gfxContext& gfx = ctx->gfx;
    TempRenderTarget t = gfx.tempRenderTarget(40, 17);
    gfx.setClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    // There is no explicit clear, so the colours read back come from binding with 1. The pixels
    // are read before unbind, while the target is still bound.
    t.target->bind(&gfx, 1);
    std::vector<uint8_t> pixels = readPixels(0, 0, 40, 17);
    t.target->unbind(&gfx);
    // A clear colour of 0.2, 0.4, 0.6 gives bytes 51, 102 and 153, with 1 allowed for rounding.
    EXPECT_NEAR(pixels[0], 51, 1);
    EXPECT_NEAR(pixels[1], 102, 1);
    EXPECT_NEAR(pixels[2], 153, 1);
    // Blue of the last pixel, (40 * 17 - 1) * 4 + 2, which shows the whole target was filled.
    EXPECT_NEAR(pixels[(40 * 17 - 1) * 4 + 2], 153, 1);
}

} // namespace
