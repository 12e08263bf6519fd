// The destruction scene on a real context (Mesa under Xvfb) with the run tree's programs, models and
// pictures, at small cube-map faces: an HD frame with the fog on is neither black nor flat and is the
// same when drawn twice at one music time; the fog shows; its programs build; and the fog reads the
// front depth (drawn at the viewport's size) at the place the face's resolution gives, so a face
// looks the same whatever the viewport's shape.
#include "scenes/destruction/cRenderShatter.h"

#include "contract/iRenderTarget.h"
#include "contract/igfxContext.h"
#include "gfx/gl/glTable.h"
#include "scenes/common/cubemapFisheye.h"
#include "support/glContext.h"
#include "support/sceneFakes.h"
#include "support/sceneGlContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 544;
constexpr int kFace = 192;

// A moment of phrase 7: the camera looks along +z at the ring from outside the light's frustum,
// which crosses its view from the right.
void setMoment(cLoggingSync& sync, float strength) {
    const std::pair<const char*, float> values[] = {
        {"camctr_y", 8.0f},    {"campos_y", 10.0f}, {"campos_z", -60.0f}, {"vol_lightits", strength},
        {"lfov", 40.0f},       {"lpos_x", 90.0f},   {"lpos_y", 30.0f},    {"lctr_x", -12.0f},
        {"fisheyeness", 1.8f}, {"fadeout", 1.0f},   {"anim_t3", 0.2f},    {"anim_bg0", 0.4f},
    };
    sync.values.clear();
    for (const auto& [name, value] : values) {
        sync.values[std::string("destruction#") + name] = value;
    }
}

class RenderShatterGl : public testing::Test {
protected:
    void SetUp() override {
        m_gfx = sceneGlContext(kWidth, kHeight);
        if (m_gfx == nullptr) {
            GTEST_SKIP() << "no display";
        }
        m_input = std::make_unique<cFakeModuleInput>(m_gfx, &m_sync);
        m_input->timeMs = 90000;
    }
    void TearDown() override {
        if (m_gfx != nullptr) {
            resetShatterSceneForTests(kFace);
        }
    }

    // Init with the viewport this size (the front depth takes it); returns what init wrote to stdout.
    std::string init(int viewportWidth, int viewportHeight) {
        resetShatterSceneForTests(kFace);
        const int32_t zero = 0;
        m_gfx->setViewport(zero, zero, viewportWidth, viewportHeight);
        testing::internal::CaptureStdout();
        m_scene.init(m_input.get());
        const std::string out = testing::internal::GetCapturedStdout();
        const int32_t width = kWidth;
        const int32_t height = kHeight;
        m_gfx->setViewport(zero, zero, width, height);
        return out;
    }

    std::vector<uint8_t> renderFrame() {
        TempRenderTarget frame = m_gfx->tempRenderTargetScaled(1);
        frame.target->bind(m_gfx, 3);
        m_gfx->pushRenderState();
        m_scene.render(m_input.get());
        m_gfx->popRenderState();
        std::vector<uint8_t> pixels = readPixels(0, 0, kWidth, kHeight);
        frame.target->unbind(m_gfx);
        return pixels;
    }

    // The face straight ahead, as the fisheye reads it.
    std::vector<uint8_t> frontFace() {
        std::vector<uint8_t> pixels(static_cast<size_t>(kFace) * kFace * 4, 0);
        gl.glBindTexture(GL_TEXTURE_CUBE_MAP, cubemapTexture()->name);
        gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
        return pixels;
    }

    igfxContext* m_gfx = nullptr;
    cLoggingSync m_sync;
    std::unique_ptr<cFakeModuleInput> m_input;
    cRenderShatter m_scene;
};

struct Stats {
    double mean = 0.0;
    double deviation = 0.0;
};

Stats luminance(const std::vector<uint8_t>& rgba) {
    Stats s;
    const size_t count = rgba.size() / 4;
    for (size_t i = 0; i < count; ++i) {
        s.mean += (rgba[4 * i] + rgba[4 * i + 1] + rgba[4 * i + 2]) / 3.0;
    }
    s.mean /= static_cast<double>(count);
    for (size_t i = 0; i < count; ++i) {
        const double d = (rgba[4 * i] + rgba[4 * i + 1] + rgba[4 * i + 2]) / 3.0 - s.mean;
        s.deviation += d * d;
    }
    s.deviation = std::sqrt(s.deviation / static_cast<double>(count));
    return s;
}

// Mean absolute difference per channel value.
double difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 != 3) {
            sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
        }
    }
    return sum / static_cast<double>(a.size() / 4 * 3);
}

TEST_F(RenderShatterGl, AFrameWithTheFogIsLitVariedAndTheSameWhenDrawnTwice) {
    const std::string built = init(kWidth, kHeight);
    EXPECT_EQ(built.find("ERRR"), std::string::npos) << built;
    setMoment(m_sync, 1.2f);
    const std::vector<uint8_t> first = renderFrame();
    const std::vector<uint8_t> second = renderFrame();
    const Stats stats = luminance(first);
    EXPECT_GT(stats.mean, 8.0);
    EXPECT_GT(stats.deviation, 6.0);
    EXPECT_TRUE(first == second) << "mean difference " << difference(first, second);

    // The fog is what the light's strength adds.
    setMoment(m_sync, 0.0f);
    const std::vector<uint8_t> dark = renderFrame();
    EXPECT_GT(difference(first, dark), 2.0);
}

TEST_F(RenderShatterGl, TheFogReadsTheFrontDepthWhereTheFaceResolutionSays) {
    setMoment(m_sync, 1.2f);
    // The front depth drawn at a face's own size, then at a wide viewport's: the same fog on the face.
    init(kFace, kFace);
    renderFrame();
    const std::vector<uint8_t> square = frontFace();
    init(kWidth / 4, kHeight / 4);
    renderFrame();
    const std::vector<uint8_t> wide = frontFace();
    setMoment(m_sync, 0.0f);
    renderFrame();
    const std::vector<uint8_t> noFog = frontFace();

    const double fog = difference(square, noFog);
    EXPECT_GT(fog, 1.0) << "no fog on the front face";
    // Only the box's edges, a texel either way at the wide target's coarser rows, may differ. (Read
    // at the face's pixel position instead, the wide target moves the fog's entry points about and
    // the faces differ by a twentieth of the fog.)
    EXPECT_LT(difference(square, wide), fog * 0.01);
}

} // namespace
