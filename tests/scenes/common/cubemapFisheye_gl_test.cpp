// The cube-map fisheye pass on a real context (Mesa under Xvfb) at a small face size: with each face
// cleared to its own colour, the picture's centre shows the face straight ahead (1), its left and
// right edges the faces to the sides (4 and 5), its top and bottom the faces above and below (2 and
// 3); a marker up and to the right of the view axis stays up and to the right (no mirrored face); and
// a view wide enough to look behind the camera finds face 0 cleared, not undefined memory.
#include "scenes/common/cubemapFisheye.h"

#include "contract/iRenderTarget.h"
#include "contract/igfxContext.h"
#include "scenes/common/iSceneDrawer.h"
#include "scenes/common/sceneCamera.h"
#include "support/glContext.h"
#include "support/sceneGlContext.h"
#include "support/sceneFakes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 64;
constexpr int kFace = 32;

using Rgba = std::array<int, 4>;

// Distinct, fully opaque colours for faces 0 ... 5.
const Rgba kFaceColours[6] = {{255, 255, 255, 255}, {255, 0, 0, 255},   {0, 255, 0, 255},
                              {0, 0, 255, 255},     {255, 255, 0, 255}, {0, 255, 255, 255}};

// Clears each face it is given to that face's colour; on face 1 it also draws a small triangle
// towards (+x, +y) of view space, to catch a mirrored face.
class cColourDrawer final : public iSceneDrawer {
public:
    void prepare(iModuleInput*, const Matrix4&) override { ++m_face; }
    void drawScene(iModuleInput* input, const Matrix4& vp, const Vector4&) override {
        igfxContext* gfx = input->getGfx();
        const Rgba& c = kFaceColours[m_face];
        gfx->setClearColor(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
        gfx->clear(1);
        gfx->setClearColor(0, 0, 0, 0);
        if (m_face == 1) {
            // The camera looks down -z from the origin with +y up: a marker 10 to 35 degrees right and up.
            const float triangle[12] = {1.8f, 1.8f, -10, 1, 7.0f, 1.8f, -10, 1, 1.8f, 7.0f, -10, 1};
            gfx->renderState().cullFace = 0;
            gfx->useProgramByName("debugcol");
            gfx->setMatrix("debugcol", "mvp", vp.data());
            const float colour[4] = {1, 0, 1, 1};
            gfx->setVector("debugcol", "debug_color", colour);
            gfx->drawTriangles(triangle, 3);
        }
    }
    void captureDepth(iModuleInput*) override {}
    void drawAfterDepth(iModuleInput*, const Vector4&, const Matrix4&, const Matrix4&, const Matrix4&) override {}

private:
    int m_face = 0;
};

struct Picture {
    std::vector<uint8_t> bytes;
    Rgba at(int x, int y) const {
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return {bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]};
    }
};

std::string text(const Rgba& c) {
    return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ", " +
           std::to_string(c[3]) + ")";
}

Picture renderFisheye(float viewWidth) {
    igfxContext& gfx = *sceneGlContext(kWidth, kHeight);
    cLoggingSync sync;
    cFakeModuleInput input(&gfx, &sync);
    setCubemapFaceSize(kFace);
    EXPECT_TRUE(createCubemapResources(&gfx));
    const int32_t zero = 0;
    const int32_t width = kWidth;
    const int32_t height = kHeight;
    gfx.setViewport(zero, zero, width, height);

    SceneCamera camera;
    camera.setEye(Vector4(0, 0, 0, 1));
    camera.setCentre(Vector4(0, 0, -1, 1));
    camera.setUp(Vector4(0, 1, 0, 0));
    camera.setProjection(90.0f, 2.0f, 1.0f, 100.0f);
    TempRenderTarget output = gfx.tempRenderTargetScaled(1);
    cColourDrawer drawer;
    gfx.pushRenderState();
    cubemapFisheyePass(&input, camera, viewWidth, output, drawer);
    gfx.popRenderState();

    Picture picture;
    output.target->bind(&gfx, 0);
    picture.bytes = readPixels(0, 0, kWidth, kHeight);
    output.target->unbind(&gfx);
    return picture;
}

bool same(const Rgba& a, const Rgba& b) {
    for (int i = 0; i < 4; ++i) {
        if (std::abs(a[i] - b[i]) > 2) {
            return false;
        }
    }
    return true;
}

TEST(CubemapFisheyeGl, EachPartOfThePictureShowsItsFaceTheRightWayRound) {
    ASSERT_NE(sceneGlContext(kWidth, kHeight), nullptr);
    // 2 radians to the left and right edges: the sides look past 90 degrees, the top and bottom
    // (half as far from the centre) reach 1 radian, beyond the 45 degrees of the front face.
    const Picture picture = renderFisheye(2.0f);
    struct Case {
        const char* where;
        int x, y;
        Rgba expected;
    };
    const Case cases[] = {
        {"centre", kWidth / 2, kHeight / 2 - 2, kFaceColours[1]},
        {"left", 1, kHeight / 2, kFaceColours[4]},
        {"right", kWidth - 2, kHeight / 2, kFaceColours[5]},
        {"top", kWidth / 2, kHeight - 2, kFaceColours[2]},
        {"bottom", kWidth / 2, 1, kFaceColours[3]},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(same(picture.at(c.x, c.y), c.expected))
            << c.where << ": " << text(picture.at(c.x, c.y)) << ", expected " << text(c.expected);
    }
    // The marker: right of and above the centre, and nowhere in the other three quadrants.
    int quadrant[2][2] = {{0, 0}, {0, 0}};
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgba c = picture.at(x, y);
            if (c[0] > 200 && c[1] < 60 && c[2] > 150) { // the marker, perhaps filtered with its surroundings
                ++quadrant[y >= kHeight / 2][x >= kWidth / 2];
            }
        }
    }
    EXPECT_GT(quadrant[1][1], 0);
    EXPECT_EQ(quadrant[0][0] + quadrant[0][1] + quadrant[1][0], 0);
}

TEST(CubemapFisheyeGl, LookingBehindTheCameraFindsFaceZeroCleared) {
    ASSERT_NE(sceneGlContext(kWidth, kHeight), nullptr);
    resetCubemapResourcesForTests();
    // 3 radians: the left and right edges look almost straight back, into face 0.
    const Picture picture = renderFisheye(3.0f);
    for (const int x : {0, kWidth - 1}) {
        EXPECT_TRUE(same(picture.at(x, kHeight / 2), Rgba{0, 0, 0, 0})) << x << ": " << text(picture.at(x, kHeight / 2));
    }
}

} // namespace
