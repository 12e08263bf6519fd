// The attractor scene through the recording context, the key-logging sync and buffer objects held
// in memory: the point ring's write offsets and cycle, what reaches the buffer and what is drawn of
// it, a refused map and a failed unmap, the jitter change after the first frame, the sixteen point
// draws through the kaleidoscope, the clip planes after the pass, the tubes and the track order.
#include "scenes/attractor/cRenderSwirl.h"

#include "scenes/attractor/cAttractorSystem.h"
#include "scenes/attractor/attractorSceneFixture.h"
#include "scenes/common/kaleidoscopeTable.h"
#include "scenes/common/sceneMath.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kCapacity = cAttractorSystem::kCapacity;
constexpr int32_t kBatch = cAttractorSystem::kBatch;
constexpr GLuint kPointBuffer = 1; // the first buffer the scene makes when it has no tubes

using AttractorScene = AttractorSceneFixture<cSceneRecordingGfx>;

std::vector<float> bufferPoints() { return bufferfake::contents<float>(kPointBuffer); }
// The first point index whose three floats differ between two rings, and the last one (+1).
std::pair<int32_t, int32_t> changedRange(const std::vector<float>& before, const std::vector<float>& after) {
    // Both stay -1 when no point differs. end is one past the last differing point, so unchanged
    // points between first and end still fall inside the range.
    int32_t first = -1;
    int32_t end = -1;
    for (int32_t i = 0; i < kCapacity; ++i) {
        const bool same = std::equal(before.begin() + 3 * i, before.begin() + 3 * i + 3, after.begin() + 3 * i);
        if (!same) {
            if (first < 0) {
                first = i;
            }
            end = i + 1;
        }
    }
    return {first, end};
}

// The ring is allocated in init with no data. The programs are expected in load order: the point
// program first, then debugcol.
TEST_F(AttractorScene, InitAllocatesTheWholeRingOnceForDynamicDraw) {
    init();
    EXPECT_EQ(countCalls(glCall("glBufferDataARB", GL_ARRAY_BUFFER, 6000000ll, nullptr, GL_DYNAMIC_DRAW)), 1);
    const std::vector<SceneGfxEvent> loads = gfx.eventsOf("loadProgram");
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[0].name, "kaleido3d_point");
    EXPECT_EQ(loads[1].name, "debugcol");
}

TEST_F(AttractorScene, WritesThreeBatchesACycleAndRestartsOnTheFourthFrame) {
    // The show's parameters keep the orbit moving, so each written batch differs from the zeros it
    // replaces.
    sync.values["attractor#p0"] = 2.24f;
    sync.values["attractor#p1"] = 0.43f;
    sync.values["attractor#p2"] = -0.65f;
    sync.values["attractor#p3"] = -2.43f;
    init();
    std::vector<float> previous(static_cast<size_t>(kCapacity) * 3, 0.0f);
    // Three batches fill a cycle, so the fourth frame (frame 3) writes at offset 0 again. kDrawn
    // grows by kBatch each frame until the ring holds 3 * kBatch points, then stays there.
    const int32_t kOffsets[] = {0, kBatch, 2 * kBatch, 0, kBatch};
    const int32_t kDrawn[] = {kBatch, 2 * kBatch, 3 * kBatch, 3 * kBatch, 3 * kBatch};
    // A restarted orbit begins at (0, -1, 0) again, so the fourth frame leaves point 0 as it was.
    const int32_t kFirstChanged[] = {0, kBatch, 2 * kBatch, 1, kBatch};
    for (int frame = 0; frame < 5; ++frame) {
        SCOPED_TRACE(frame);
        // Clearing the recorder limits the search below to this frame's calls.
        m_recorder->clear();
        renderFrame();
        // Orphaned before it is mapped, so the map never waits for the last frame's draws.
        const auto& calls = m_recorder->calls();
        const auto orphan = std::find(calls.begin(), calls.end(),
                                      glCall("glBufferDataARB", GL_ARRAY_BUFFER, 6000000ll, nullptr, GL_DYNAMIC_DRAW));
        const auto map = std::find(calls.begin(), calls.end(), glCall("glMapBufferARB", GL_ARRAY_BUFFER, GL_WRITE_ONLY));
        ASSERT_NE(orphan, calls.end());
        ASSERT_NE(map, calls.end());
        // Only the first matching orphan and map calls are compared, by their positions in the
        // call list.
        EXPECT_LT(orphan - calls.begin(), map - calls.begin());

        const std::vector<float> now = bufferPoints();
        ASSERT_EQ(now.size(), previous.size());
        const auto range = changedRange(previous, now);
        EXPECT_EQ(range.first, kFirstChanged[frame]);
        // The changed range ends exactly at offset + kBatch, so nothing past the batch is touched.
        // On frames 3 and 4, points written in earlier cycles keep their old values.
        EXPECT_EQ(range.second, kOffsets[frame] + kBatch);
        // The write cursor is left one past the batch just written, which is the next frame's
        // offset.
        EXPECT_EQ(swirlAttractorSystem()->writeCursor(), kOffsets[frame] + kBatch);
        // A batch at offset 0 comes from a restart, whose first point is (0, -1, 0) before any
        // noise.
        if (kOffsets[frame] == 0) {
            EXPECT_EQ(now[0], 0.0f);
            EXPECT_EQ(now[1], -1.0f);
            EXPECT_EQ(now[2], 0.0f);
        }
        // Points never written hold zeros, not what the driver left in the store, and are not drawn.
        EXPECT_TRUE(std::all_of(now.begin() + 3 * kDrawn[frame], now.end(), [](float v) { return v == 0.0f; }));
        const std::vector<std::string> draws = callsOf("glDrawArrays");
        // The kaleidoscope gives sixteen point draws per frame. Each one starts at point 0 and
        // counts every point written so far.
        ASSERT_EQ(draws.size(), 16u);
        for (const std::string& draw : draws) {
            EXPECT_EQ(draw, glCall("glDrawArrays", GL_POINTS, 0, kDrawn[frame]));
        }
        previous = now;
    }
    // The last two points of the ring are never written.
    const std::vector<float> last = bufferPoints();
    EXPECT_TRUE(std::all_of(last.end() - 6, last.end(), [](float v) { return v == 0.0f; }));
}

TEST_F(AttractorScene, JitterIsTheInitialOnTheFirstFrameAndTheFloatThousandthAfter) {
    // With these parameters each step is simple enough to rebuild from the ring and the noise
    // table.
    init(); // all parameters 0: x' = -z, y' = -1, z' = sin x
    cAttractorCalculator_pickover& calculator = swirlAttractorSystem()->calculator();
    EXPECT_EQ(calculator.jitter(), 5e-4);
    renderFrame();
    // 0.0010000000474974513 is the float 0.001f widened to double. It takes effect from the second
    // frame, and the third frame keeps it.
    EXPECT_EQ(calculator.jitter(), 0.0010000000474974513);
    renderFrame();
    EXPECT_EQ(calculator.jitter(), 0.0010000000474974513);
    const std::vector<float> ring = bufferPoints();
    // x' of a point is minus the previous point's z plus its noise times the jitter in force.
    const auto xFrom = [&](int32_t i, double jitter) {
        return -(calculator.noise(3 * (i - 1) + 2) * jitter + ring[static_cast<size_t>(3 * (i - 1) + 2)]);
    };
    // Point 1 was computed on the first frame with 5e-4. Point kBatch + 1 was computed on the
    // second frame with the float thousandth.
    EXPECT_NEAR(ring[3], xFrom(1, 5e-4), 1e-7);                                   // frame 1
    EXPECT_NEAR(ring[3 * (kBatch + 1)], xFrom(kBatch + 1, 0.0010000000474974513), 1e-7); // frame 2
    // This is a guard on the test itself: if the noise times the difference between the two
    // jitters were too small, both checks above would pass with either jitter.
    EXPECT_GT(std::abs(ring[3] - xFrom(1, 0.001)), 1e-6) << "the noise value is too small to tell jitters apart";
}

TEST_F(AttractorScene, ARefusedMapSkipsTheFrameWithOneWarning) {
    init();
    renderFrame();
    const std::vector<float> before = bufferPoints();
    // Every later map is refused until the flag is cleared again.
    bufferfake::state().refuseMaps = true;
    m_recorder->clear();
    testing::internal::CaptureStderr();
    renderFrame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "# warn: attractor: cVBO::map failed, points not updated this frame\n");
    // The cursor stays at the end of the first batch because the refused frame computes no points.
    EXPECT_EQ(swirlAttractorSystem()->writeCursor(), kBatch) << "the batch was not computed";
    EXPECT_TRUE(callsOf("glDrawArrays").empty()) << "the orphaned store holds nothing to draw";
    // No unmap is expected, since nothing was mapped.
    EXPECT_EQ(countCalls(glCall("glUnmapBufferARB", GL_ARRAY_BUFFER)), 0);
    EXPECT_EQ(bufferfake::state().bound[GL_ARRAY_BUFFER], 0u) << "no array buffer left bound";

    bufferfake::state().refuseMaps = false;
    m_recorder->clear();
    renderFrame();
    const std::vector<float> after = bufferPoints();
    // Even though the refused frame orphaned the store, the test expects the next frame to leave
    // the first batch equal to before and to change only the second batch.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 3 * kBatch, after.begin())) << "the ring is restored whole";
    EXPECT_EQ(changedRange(before, after), std::make_pair(kBatch, 2 * kBatch));
    EXPECT_EQ(callsOf("glDrawArrays").size(), 16u);
}

TEST_F(AttractorScene, AFailedUnmapRunsTheGlErrorCheckAndDrawsNothing) {
    init();
    // These entry points replace the recording table's entries for this test: the unmap reports
    // failure after recording itself.
    gl.glUnmapBufferARB = [](GLenum target) -> GLboolean {
        cGlRecorder::record(glCall("glUnmapBufferARB", target));
        return GL_FALSE;
    };
    gl.glGetError = []() -> GLenum {
        // The static counter makes only the first glGetError call report GL_OUT_OF_MEMORY. Every
        // later call returns GL_NO_ERROR, which lets an error-draining loop end.
        static int calls = 0;
        return calls++ == 0 ? GL_OUT_OF_MEMORY : GL_NO_ERROR;
    };
    testing::internal::CaptureStderr();
    renderFrame();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "## ERRR: OpenGL  gfx/cVBO cVBO::unmap : GL_OUT_OF_MEMORY\n");
    EXPECT_TRUE(callsOf("glDrawArrays").empty());
}

TEST_F(AttractorScene, SixteenPointDrawsThroughTheKaleidoscopeUnderAdditiveState) {
    sync.values["attractor#mainrot"] = 30.0f;
    sync.values["attractor#objofs"] = 1.5f;
    sync.values["attractor#objrot"] = 40.0f;
    sync.values["attractor#itspos"] = -0.5f;
    sync.values["attractor#itsits"] = 2.0f;
    sync.values["attractor#alpha"] = 0.3f;
    sync.values["attractor#alphaadd"] = 0.2f;
    input.timeMs = 115000;
    init();
    renderFrame();

    const KaleidoscopeTable& table = kaleidoscopeTable();
    const Matrix4 spin = axisAngleRotation(0.0f, 0.0f, 1.0f, 30.0f);
    // The expected object matrix uses objofs 1.5 for x and z and half of it, 0.75, for y.
    const Matrix4 model = axisAngleRotation(0.33f, 0.29f, 0.43f, 40.0f) * translationMatrix(1.5f, 0.75f, 1.5f);
    const std::vector<SceneGfxEvent> toWorld = matricesSet("kaleido3d_point", "k_to_w");
    const std::vector<SceneGfxEvent> toKaleidoscope = matricesSet("kaleido3d_point", "o_to_k");
    ASSERT_EQ(toWorld.size(), 16u);
    ASSERT_EQ(toKaleidoscope.size(), 16u);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        // k_to_w is the mainrot spin around z times mirror k, while o_to_k is the same object
        // matrix for all sixteen draws.
        const Matrix4 expected = spin * table.mirrors[k];
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(toWorld[k].values[i], expected.m[i], 1e-6f);
            EXPECT_NEAR(toKaleidoscope[k].values[i], model.m[i], 1e-6f);
        }
    }

    // Each draw applies the pass's state: planes 0-2, additive blending, depth ALWAYS without writes,
    // the winding of its mirror's parity.
    std::vector<uint64_t> drawStates;
    for (const SceneGfxEvent& e : gfx.events) {
        // Only state applied with the point program is taken, so the debugcol and post draws do
        // not count.
        if (e.op == "applyRenderState" && e.program == "kaleido3d_point") {
            drawStates.push_back(e.state);
        }
    }
    ASSERT_EQ(drawStates.size(), 16u);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        RenderState s{};
        // The event stores the render state as 64 bits, which are copied back into a RenderState
        // to read its fields.
        std::memcpy(&s, &drawStates[k], sizeof(s));
        EXPECT_EQ(s.clipPlanes & 0x7, 0x7);
        EXPECT_EQ(s.blendSrcColor, kBlendOne);
        EXPECT_EQ(s.blendDstColor, kBlendOne);
        EXPECT_EQ(s.blendSrcAlpha, kBlendOne);
        EXPECT_EQ(s.blendDstAlpha, kBlendOne);
        EXPECT_EQ(s.depthFunction, kDepthAlways);
        EXPECT_EQ(s.depthWrite, 0);
        // Mirrors with odd parity flip the winding, so front-face order follows the table per
        // draw.
        EXPECT_EQ(s.frontFaceCcw, table.parity[k]);
    }

    const auto vec = [&](const char* uniform) { return gfx.lastValues("setVector", uniform); };
    // The plane's w is itspos (-0.5), and plane_its carries itsits (2) in x.
    EXPECT_EQ(vec("ws_its_plane"), (std::vector<float>{0.0f, 0.0f, 1.0f, -0.5f}));
    EXPECT_EQ(vec("plane_its"), (std::vector<float>{2.0f, 0.0f, 0.0f, 0.0f}));
    // 115000 ms becomes 115 s, repeated in all four components.
    EXPECT_EQ(vec("time_s"), (std::vector<float>{115.0f, 115.0f, 115.0f, 115.0f}));
    const std::vector<float> diffuse = vec("diffcol");
    ASSERT_EQ(diffuse.size(), 4u);
    EXPECT_FLOAT_EQ(diffuse[0], 121.0f / 255.0f);
    EXPECT_FLOAT_EQ(diffuse[1], 85.0f / 255.0f);
    EXPECT_FLOAT_EQ(diffuse[2], 1.0f);
    // Alpha is 0.1 of alpha plus 0.1 of alphaadd: 0.03 + 0.02 = 0.05.
    EXPECT_FLOAT_EQ(diffuse[3], 0.1f * 0.3f + 0.1f * 0.2f);
    EXPECT_EQ(vec("ks_planeeq0"), (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(vec("ks_planeeq1"), (std::vector<float>{0.0f, 0.0f, 1.0f, 0.0f}));
}

TEST_F(AttractorScene, ClipPlanesAreOffForThePostChainAndAfterTheFrame) {
    init();
    // Bit 3 lies outside the scene's planes 0-2. The test expects the frame to leave it set.
    gfx.renderState().clipPlanes = 0x8; // a plane of someone else's stays as it is
    renderFrame();
    bool afterPoints = false;
    int postDraws = 0;
    for (const SceneGfxEvent& e : gfx.events) {
        // Once the first point draw is seen, every later fullscreen quad counts as part of the
        // post chain.
        if (e.op == "applyRenderState" && e.program == "kaleido3d_point") {
            afterPoints = true;
        }
        if (afterPoints && e.op == "draw" && e.name == "fullscreenQuad") {
            RenderState s{};
            std::memcpy(&s, &e.state, sizeof(s));
            EXPECT_EQ(s.clipPlanes & 0x7, 0) << e.text();
            ++postDraws;
        }
    }
    // More than five quads are expected after the point pass, so the clip check above cannot pass
    // trivially on zero draws.
    EXPECT_GT(postDraws, 5);
    EXPECT_EQ(gfx.renderState().clipPlanes, 0x8);
}

TEST_F(AttractorScene, ReadsItsTracksInFrameOrder) {
    init();
    // Reads made during init are dropped from the log, so only the frame's reads are compared.
    sync.clearLog();
    renderFrame();
    const std::vector<std::string> expected = {
        "camctr_x", "camctr_y", "camctr_z", "campos_x", "campos_y", "campos_z", "camrot", "p0",     "p1",
        "p2",       "p3",       "alpha",    "alphaadd", "tubes_anim", "mainkick", "objofs", "objrot", "itspos",
        "itsits",   "mainrot",  "scrdist"};
    std::vector<std::string> asked;
    for (const std::string& key : sync.asked) {
        ASSERT_EQ(key.rfind("attractor#", 0), 0u) << key;
        // 10 is the length of "attractor#".
        asked.push_back(key.substr(10));
    }
    EXPECT_EQ(asked, expected);
}

} // namespace
