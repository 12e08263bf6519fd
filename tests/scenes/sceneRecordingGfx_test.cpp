// The scene-facing recording context keeps what scene tests rely on: the render-state word at each
// draw (not at the time of the check), uniforms set by index mapped back to their names, programs by
// name and index, model draws and target traffic.
#include "support/sceneRecordingGfx.h"

#include <gtest/gtest.h>

namespace {

TEST(SceneRecordingGfx, RecordsStateAtDrawTimeAndUniformsByIndexUnderTheirNames) {
    cSceneRecordingGfx gfx;
    const int32_t radial = gfx.loadProgram("radial", "data/shaders/radiallight.vert", "data/shaders/radiallight.frag");
    const int32_t kal = gfx.loadProgram("radial_kal", "a.vert", "a.frag");
    EXPECT_EQ(gfx.loadProgram("radial", "x.vert", "x.frag"), radial); // by name, once
    iModel* model = gfx.addModel("kmodel0", "data/models/sphere.obj");
    ASSERT_EQ(gfx.model("kmodel0"), model);
    EXPECT_EQ(gfx.model("unknown"), nullptr);

    TempRenderTarget a = gfx.tempRenderTargetScaled(1);
    a.target->bind(&gfx, 3);
    gfx.useProgram(kal);
    const int32_t toWorld = gfx.matrixIndex(kal, "k_to_w");
    const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int k = 0; k < 2; ++k) {
        gfx.renderState().frontFaceCcw = static_cast<uint8_t>(k);
        gfx.setMatrixAt(kal, toWorld, matrix);
        model->draw(&gfx);
    }
    gfx.renderState().frontFaceCcw = 0;
    a.target->unbind(&gfx);

    const auto draws = gfx.eventsOf("drawModel");
    ASSERT_EQ(draws.size(), 2u) << gfx.transcript();
    EXPECT_EQ(draws[0].name, "kmodel0");
    EXPECT_EQ(draws[0].program, "radial_kal");
    EXPECT_EQ(draws[0].state & 0x100000u, 0u);
    EXPECT_EQ(draws[1].state & 0x100000u, 0x100000u);
    const auto matrices = gfx.eventsOf("setMatrix");
    ASSERT_EQ(matrices.size(), 2u);
    EXPECT_EQ(matrices[0].name, "k_to_w");
    EXPECT_EQ(matrices[0].program, "radial_kal");
    EXPECT_EQ(gfx.lastValues("setMatrix", "k_to_w").size(), 16u);
    const auto binds = gfx.eventsOf("bind");
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].name, "rt1");
    EXPECT_EQ(binds[0].number, 3);
    EXPECT_EQ(a.target->texture()->width, 1280);
    EXPECT_EQ(gfx.textureLabel(a.target->texture()), "rt1");
    EXPECT_EQ(gfx.outstandingTargets(), 1);
}

} // namespace
