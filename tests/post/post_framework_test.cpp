// The post framework seen through a recording context: the calls of the copy and compositing families
// in order, the render state in force at each draw and after it, the loaders' once-only runs and
// order, the random table, and the two generated effect pictures. Load flags and the random cursor
// are module globals: CTest runs each case in a fresh process, which the start-up cases rely on.
#include "post/post.h"

#include "effectTextures.h"
#include "support/post_states.h"
#include "support/recordingGfxContext.h"
#include "support/cTempDir.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// The recorder, plus what its text cannot show: the render state in force at each draw and the exact
// floats of each vector uniform.
class PostRecorder : public cRecordingGfxContext {
public:
    // One entry per draw in draw order: the packed render state at the moment of the draw, taken
    // before the base records the call.
    std::vector<uint64_t> drawStates;
    // The last value wins for each key. The floats are exact, whereas the recorded call text
    // rounds them, for example to 0.999968.
    std::map<std::string, std::array<float, 4>> vectors; // by "program/uniform"

    void drawFullscreenQuad() override {
        // The state is read before the call is forwarded, so the entry reflects what the effect
        // set for this draw.
        drawStates.push_back(renderStateBits(renderState()));
        cRecordingGfxContext::drawFullscreenQuad();
    }
    void drawFullscreenQuadUV(const float& u, const float& v) override {
        drawStates.push_back(renderStateBits(renderState()));
        cRecordingGfxContext::drawFullscreenQuadUV(u, v);
    }
    void drawQuad(const float& x0, const float& y0, const float& x1, const float& y1, const float& u,
                  const float& v) override {
        drawStates.push_back(renderStateBits(renderState()));
        cRecordingGfxContext::drawQuad(x0, y0, x1, y1, u, v);
    }
    void setVector(const std::string& program, const std::string& uniform, const float* v) override {
        // Copies four floats, so v must point to at least four.
        vectors[program + "/" + uniform] = {v[0], v[1], v[2], v[3]};
        cRecordingGfxContext::setVector(program, uniform, v);
    }
};

using Calls = std::vector<std::string>;

bool isLoad(const std::string& call) {
    // rfind with start position 0 can only match at the front, so this is a prefix test.
    return call.rfind("loadProgram(", 0) == 0 || call.rfind("loadTexture(", 0) == 0;
}

// The tests expect each loader to run only on its first call in the process, so loads appear in
// whichever case runs first. Dropping them keeps each case's expected sequence independent of
// order.
Calls withoutLoads(const Calls& calls) {
    Calls kept;
    for (const std::string& call : calls) {
        if (!isLoad(call)) {
            kept.push_back(call);
        }
    }
    return kept;
}

Calls loadsOf(const Calls& calls) {
    Calls kept;
    for (const std::string& call : calls) {
        if (isLoad(call)) {
            kept.push_back(call);
        }
    }
    return kept;
}

// A recorder holding the caller's state, with two input textures and one output target.
struct Scene {
    // Texture ids 7, 8 and 9 show up as the last argument of the recorded setTexture calls. The
    // first target made is the one recorded as rt1.
    PostRecorder gfx;
    Texture tex = cRecordingGfxContext::textureOf(7, 1920, 1080);
    Texture other = cRecordingGfxContext::textureOf(8, 1920, 1080);
    Texture mask = cRecordingGfxContext::textureOf(9, 1920, 1080);
    PostTarget out = nullptr;

    Scene() {
        // Every case starts from callerState, which is what they compare against after the effect
        // returns.
        gfx.renderState() = callerState();
        out = gfx.makeTarget(1920, 1080);
    }
};

// Captures standard error only while the action runs and returns what it wrote.
std::string stderrOf(const std::function<void()>& action) {
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
}

TEST(PostCopyFamily, EachCopyDrawsUnderItsOwnStateAndGivesTheCallersStateBack) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> call;
        Calls expected;
        RenderState stateAtDraw;
    };
    const RenderState caller = callerState();
    const Case cases[] = {
        {"post_passthrough",
         [](Scene& s) { post_passthrough(&s.gfx, &s.tex); },
         {"pushRenderState", "useProgramByName(passthrough)", "setTexture(passthrough, tex0, 7)",
          "drawFullscreenQuad", "popRenderState"},
         caller},
        {"post_copy",
         [](Scene& s) { post_copy(&s.gfx, &s.tex); },
         {"pushRenderState", "pushRenderState", "useProgramByName(passthrough)",
          "setTexture(passthrough, tex0, 7)", "drawFullscreenQuad", "popRenderState", "popRenderState"},
         standardOver(caller)},
        {"post_copy_blended",
         [](Scene& s) { post_copy_blended(&s.gfx, &s.tex); },
         {"pushRenderState", "pushRenderState", "useProgramByName(passthrough)",
          "setTexture(passthrough, tex0, 7)", "drawFullscreenQuad", "popRenderState", "popRenderState"},
         premultipliedOver(caller)},
        {"post_copy_to",
         [](Scene& s) { post_copy_to(&s.gfx, &s.tex, s.out); },
         {"pushRenderState", "bind(rt1, 0)", "pushRenderState", "useProgramByName(passthrough)",
          "setTexture(passthrough, tex0, 7)", "drawFullscreenQuad", "popRenderState", "unbind(rt1)",
          "popRenderState"},
         standardOver(caller)},
        {"post_passthrough_scaled",
         [](Scene& s) { post_passthrough_scaled(&s.gfx, &s.tex, 0.5f, 0.25f); },
         {"pushRenderState", "useProgramByName(passthrough)", "setTexture(passthrough, tex0, 7)",
          "drawFullscreenQuadUV(0.5, 0.25)", "popRenderState"},
         standardOver(caller)},
        {"post_passthrough_uvclamp",
         [](Scene& s) { post_passthrough_uvclamp(&s.gfx, &s.tex, 1.0f, 1.0f); },
         {"pushRenderState", "useProgramByName(passthrough_uvclamp)",
          "setTexture(passthrough_uvclamp, tex0, 7)",
          "setVector(passthrough_uvclamp, texelsiz, 0.999968, 0.999943, 0, 0)", "drawFullscreenQuadUV(1, 1)",
          "popRenderState"},
         premultipliedOver(caller)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.call(scene);
        // Comparing the full sequence checks the order of calls as well as the calls themselves.
        EXPECT_EQ(withoutLoads(scene.gfx.calls), c.expected);
        ASSERT_EQ(scene.gfx.drawStates.size(), 1u);
        EXPECT_EQ(scene.gfx.drawStates[0], renderStateBits(c.stateAtDraw));
        // After each copy the packed state must equal the caller's bit for bit, whatever state the
        // draw used.
        EXPECT_EQ(renderStateBits(scene.gfx.renderState()), renderStateBits(caller));
    }
}

TEST(PostCopyFamily, UvclampStopsItsSamplesJustShortOfTheExtent) {
    struct Case {
        int32_t width;
        int32_t height;
        float u;
        float v;
    };
    // The cases vary size and scale together. For 640 wide at u = 0.5 the expected value is 0.5 -
    // 0.06125/320 ≈ 0.499809.
    const Case cases[] = {{1920, 1080, 1.0f, 1.0f}, {640, 360, 0.5f, 0.75f}, {1280, 544, 0.25f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to (" +
                     std::to_string(c.u) + ", " + std::to_string(c.v) + ")");
        PostRecorder gfx;
        const Texture tex = cRecordingGfxContext::textureOf(3, c.width, c.height);
        post_passthrough_uvclamp(&gfx, &tex, c.u, c.v);
        const std::array<float, 4> texelsiz = gfx.vectors.at("passthrough_uvclamp/texelsiz");
        // The margin is 0.06125, not a sixteenth: the two differ by several float steps here.
        EXPECT_FLOAT_EQ(texelsiz[0], c.u - 0.06125f / (static_cast<float>(c.width) * c.u));
        // The scale appears twice in the formula: once as the extent and once in the texel count
        // of the scaled extent.
        EXPECT_FLOAT_EQ(texelsiz[1], c.v - 0.06125f / (static_cast<float>(c.height) * c.v));
        EXPECT_EQ(texelsiz[2], 0.0f);
        EXPECT_EQ(texelsiz[3], 0.0f);
        // recordedFloat formats the value as the recorder does, so the text matches exactly.
        EXPECT_EQ(gfx.callsStartingWith("drawFullscreenQuadUV"),
                  Calls{"drawFullscreenQuadUV(" + recordedFloat(c.u) + ", " + recordedFloat(c.v) + ")"});
    }
}

TEST(PostComp, EachModeBindsOutAndSetsBothLayersAndTheirWeights) {
    const char* const programs[] = {"overlay_comp", "add_comp",   "add_comp_dither", "add_comp_multalpha",
                                    "screen_comp",  "dodge_comp", "modulate_comp",   "burn_comp"};
    // Mode numbers 0 to 7 index the programs array in order, so the array order is the mapping
    // under test.
    for (int32_t mode = 0; mode < 8; ++mode) {
        const std::string program = programs[mode];
        SCOPED_TRACE("mode " + std::to_string(mode) + ", " + program);
        Scene scene;
        post_comp(&scene.gfx, &scene.tex, &scene.other, scene.out, mode, 0.5f, 1.0f);
        // The two weights go into the first two components of opasity and the other two are zero.
        // The over texture is set before the under texture.
        const Calls expected = {"pushRenderState",
                                "bind(rt1, 0)",
                                "useProgramByName(" + program + ")",
                                "setTexture(" + program + ", tex_over, 7)",
                                "setTexture(" + program + ", tex_under, 8)",
                                "setVector(" + program + ", opasity, 0.5, 1, 0, 0)",
                                "drawFullscreenQuad",
                                "unbind(rt1)",
                                "popRenderState"};
        EXPECT_EQ(withoutLoads(scene.gfx.calls), expected);
        ASSERT_EQ(scene.gfx.drawStates.size(), 1u);
        // Every compositing mode draws under the standard-over state derived from the caller's,
        // whatever the mode.
        EXPECT_EQ(scene.gfx.drawStates[0], renderStateBits(standardOver(callerState())));
        EXPECT_EQ(renderStateBits(scene.gfx.renderState()), renderStateBits(callerState()));
    }
}

TEST(PostComp, WeightsReachTheShaderInOverUnderOrder) {
    Scene scene;
    post_comp(&scene.gfx, &scene.tex, &scene.other, scene.out, comp_add, 0.25f, 0.75f);
    // a goes into x and b into y. Swapping them would show 0.75 first.
    EXPECT_EQ(scene.gfx.callsStartingWith("setVector"),
              Calls{"setVector(add_comp, opasity, 0.25, 0.75, 0, 0)"});
}

TEST(PostComp, ModesWithoutAProgramDrawNothingAndLogOneErrorLine) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> call;
    };
    // -1 and 8 lie outside the mapped range 0 to 7. For post_comp_masked, mode 1 has no masked
    // program, since overlay_comp_masked is the only masked compositing program loaded.
    const Case cases[] = {
        {"post_comp mode -1", [](Scene& s) { post_comp(&s.gfx, &s.tex, &s.other, s.out, -1, 1.0f, 1.0f); }},
        {"post_comp mode 8", [](Scene& s) { post_comp(&s.gfx, &s.tex, &s.other, s.out, 8, 1.0f, 1.0f); }},
        {"post_comp_masked mode 1",
         [](Scene& s) { post_comp_masked(&s.gfx, &s.tex, &s.other, &s.mask, s.out, 1, 1.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        const std::string log = stderrOf([&] { c.call(scene); });
        // Nothing but loads is recorded: no push, bind or draw happens for an unmapped mode.
        EXPECT_EQ(withoutLoads(scene.gfx.calls), Calls{});
        EXPECT_EQ(log.rfind("## ERRR", 0), 0u) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(renderStateBits(scene.gfx.renderState()), renderStateBits(callerState()));
    }
}

TEST(PostComp, MaskedOverlaySetsItsThreeLayersAndReplicatedOpacity) {
    Scene scene;
    post_comp_masked(&scene.gfx, &scene.tex, &scene.other, &scene.mask, scene.out, comp_overlay, 0.25f);
    // Unlike post_comp, the single opacity is repeated in all four components, and the mask
    // texture is set third.
    const Calls expected = {"pushRenderState",
                            "bind(rt1, 0)",
                            "useProgramByName(overlay_comp_masked)",
                            "setTexture(overlay_comp_masked, tex_over, 7)",
                            "setTexture(overlay_comp_masked, tex_under, 8)",
                            "setTexture(overlay_comp_masked, tex_mask, 9)",
                            "setVector(overlay_comp_masked, opasity, 0.25, 0.25, 0.25, 0.25)",
                            "drawFullscreenQuad",
                            "unbind(rt1)",
                            "popRenderState"};
    EXPECT_EQ(withoutLoads(scene.gfx.calls), expected);
    EXPECT_EQ(scene.gfx.drawStates, std::vector<uint64_t>{renderStateBits(standardOver(callerState()))});
}

TEST(PostComp, VignetteLoadsItsPictureFirstAndLaysItOverTheInput) {
    Scene scene;
    // Two calls with different weights: only the first may load, and the second must reuse what
    // was loaded.
    post_modulate_rnd(&scene.gfx, &scene.tex, scene.out, 1.125f, 3.5f);
    post_modulate_rnd(&scene.gfx, &scene.tex, scene.out, 0.5f, 4.0f);
    // The picture is loaded before the program in the first call.
    const Calls loads = {"loadTexture(data/textures/vignette02.png, 0, 2, 0, 0)",
                         "loadProgram(modulate_comp_rnd, data/shaders/post_comp.vert, "
                         "data/shaders/post_comp_modulate_rnd.frag)"};
    EXPECT_EQ(loadsOf(scene.gfx.calls), loads);
    // The recorder names loaded textures from 500 on.
    const Calls firstCall = {"pushRenderState",
                             "bind(rt1, 0)",
                             "useProgramByName(modulate_comp_rnd)",
                             "setTexture(modulate_comp_rnd, tex_over, 500)",
                             "setTexture(modulate_comp_rnd, tex_under, 7)",
                             "setVector(modulate_comp_rnd, opasity, 1.125, 1, 0, 0)",
                             "setVector(modulate_comp_rnd, time_s, 3.5, 3.5, 3.5, 3.5)",
                             "drawFullscreenQuad",
                             "unbind(rt1)",
                             "popRenderState"};
    const Calls drawn = withoutLoads(scene.gfx.calls);
    ASSERT_EQ(drawn.size(), 2 * firstCall.size());
    EXPECT_EQ(Calls(drawn.begin(), drawn.begin() + static_cast<std::ptrdiff_t>(firstCall.size())), firstCall);
    // Entry size + 3 is the second call's tex_over setting. It must still name texture 500, so the
    // picture is not loaded again.
    EXPECT_EQ(drawn[firstCall.size() + 3], "setTexture(modulate_comp_rnd, tex_over, 500)");
}

TEST(PostComp, ScreenSpaceOverlaysDrawOnlyTheirRectangleIntoOut) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> call;
        Calls expected;
    };
    const Case cases[] = {
        {"post_ss_overlay_textured",
         [](Scene& s) { post_ss_overlay_textured(&s.gfx, &s.tex, s.out, -1.0f, -1.0f, 0.0f, 0.0f, 0.75f); },
         {"pushRenderState", "bind(rt1, 0)", "useProgramByName(ss_overlay_textured)",
          "setTexture(ss_overlay_textured, tex_over, 7)",
          "setVector(ss_overlay_textured, opasity, 0.75, 0.75, 0.75, 0.75)", "drawQuad(-1, -1, 0, 0, 1, 1)",
          "unbind(rt1)", "popRenderState"}},
        {"post_ss_overlay_masked",
         [](Scene& s) {
             post_ss_overlay_masked(&s.gfx, &s.tex, &s.mask, s.out, -0.5f, 0.25f, 0.5f, 1.0f, 0.5f);
         },
         {"pushRenderState", "bind(rt1, 0)", "useProgramByName(ss_overlay_masked)",
          "setTexture(ss_overlay_masked, tex_over, 7)", "setTexture(ss_overlay_masked, tex_mask, 9)",
          "setVector(ss_overlay_masked, opasity, 0.5, 0.5, 0.5, 0.5)", "drawQuad(-0.5, 0.25, 0.5, 1, 1, 1)",
          "unbind(rt1)", "popRenderState"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        c.call(scene);
        EXPECT_EQ(withoutLoads(scene.gfx.calls), c.expected);
        // A single draw per overlay, under standard over, and the caller's state is back
        // afterwards.
        EXPECT_EQ(scene.gfx.drawStates, std::vector<uint64_t>{renderStateBits(standardOver(callerState()))});
        EXPECT_EQ(renderStateBits(scene.gfx.renderState()), renderStateBits(callerState()));
    }
}

TEST(PostLoaders, EachLoaderAsksForItsProgramsOnlyOnItsFirstCall) {
    Scene scene;
    // post_copy and post_copy_to trigger a single passthrough load between them, so they share one
    // loader.
    post_copy(&scene.gfx, &scene.tex);
    post_copy_to(&scene.gfx, &scene.tex, scene.out);
    // The scaled copy has a loader of its own, so it asks once more; the context shares the program.
    post_passthrough_scaled(&scene.gfx, &scene.tex, 1.0f, 1.0f);
    post_passthrough_scaled(&scene.gfx, &scene.tex, 1.0f, 1.0f);
    // The first compositing call loads all eight compositing programs at once. The burn call after
    // it loads nothing more.
    post_comp(&scene.gfx, &scene.tex, &scene.other, scene.out, comp_screen, 1.0f, 1.0f);
    post_comp(&scene.gfx, &scene.tex, &scene.other, scene.out, comp_burn, 1.0f, 1.0f);
    const std::string passthrough =
        "loadProgram(passthrough, data/shaders/post_passthrough.vert, data/shaders/post_passthrough.frag)";
    const std::string compVert = "data/shaders/post_comp.vert, data/shaders/";
    const Calls expected = {
        passthrough,
        passthrough,
        "loadProgram(overlay_comp, " + compVert + "post_comp_overlay.frag)",
        "loadProgram(add_comp, " + compVert + "post_comp_add.frag)",
        "loadProgram(add_comp_dither, " + compVert + "post_comp_add_dither.frag)",
        "loadProgram(add_comp_multalpha, " + compVert + "post_comp_add_multalpha.frag)",
        "loadProgram(screen_comp, " + compVert + "post_comp_screen.frag)",
        "loadProgram(dodge_comp, " + compVert + "post_comp_dodge.frag)",
        "loadProgram(modulate_comp, " + compVert + "post_comp_modulate.frag)",
        "loadProgram(burn_comp, " + compVert + "post_comp_burn.frag)",
    };
    EXPECT_EQ(loadsOf(scene.gfx.calls), expected);
}

TEST(PostLoaders, LoadAllRunsEveryLoaderInTheLibraryOrderAndNothingTwice) {
    PostRecorder gfx;
    // In this process no loader has run yet, so every loader runs and each appears once.
    post_load_all(&gfx);
    auto program = [](const std::string& name, const std::string& vertex, const std::string& fragment) {
        return "loadProgram(" + name + ", data/shaders/" + vertex + ", data/shaders/" + fragment + ")";
    };
    const Calls expected = {
        program("downsample", "post_downsample.vert", "post_downsample_multi.frag"),
        program("dir_blur", "post_dir_blur.vert", "post_dir_blur.frag"),
        program("passthrough_uvclamp", "post_passthrough_uvclamp.vert", "post_passthrough_uvclamp.frag"),
        program("passthrough", "post_passthrough.vert", "post_passthrough.frag"),
        "loadTexture(data/textures/vignette02.png, 0, 2, 0, 0)",
        program("modulate_comp_rnd", "post_comp.vert", "post_comp_modulate_rnd.frag"),
        program("overlay_comp_masked", "post_comp.vert", "post_comp_overlay_masked.frag"),
        program("overlay_comp", "post_comp.vert", "post_comp_overlay.frag"),
        program("add_comp", "post_comp.vert", "post_comp_add.frag"),
        program("add_comp_dither", "post_comp.vert", "post_comp_add_dither.frag"),
        program("add_comp_multalpha", "post_comp.vert", "post_comp_add_multalpha.frag"),
        program("screen_comp", "post_comp.vert", "post_comp_screen.frag"),
        program("dodge_comp", "post_comp.vert", "post_comp_dodge.frag"),
        program("modulate_comp", "post_comp.vert", "post_comp_modulate.frag"),
        program("burn_comp", "post_comp.vert", "post_comp_burn.frag"),
        program("levels", "post_levels.vert", "post_levels.frag"),
        program("fxaa_prepass", "fxaa_prepass.vert", "fxaa_prepass.frag"),
        program("fxaa", "Fxaa3_11.vert", "Fxaa3_11.frag"),
        program("interlace", "post_interlace.vert", "post_interlace.frag"),
        program("dof", "post_dof.vert", "post_dof.frag"),
        program("unsharp", "post_unsharp.vert", "post_unsharp.frag"),
        "loadTexture(data/textures/noise.png, 0, 1, 1, 0)",
        program("grain", "post_noise.vert", "post_noise.frag"),
        program("coloffset", "post_coloffset.vert", "post_coloffset.frag"),
        program("post_rgb_lut", "post_rgb_lut.vert", "post_rgb_lut.frag"),
        program("dir_blur_rnd", "post_dir_blur.vert", "post_dir_blur_rnd.frag"),
        program("digiglitch2", "post_comp.vert", "post_digital_glitch2.frag"),
        program("digiglitch", "post_comp.vert", "post_digital_glitch.frag"),
        program("ss_overlay_textured", "ss_overlay_textured.vert", "ss_overlay_textured.frag"),
        program("ss_overlay_masked", "ss_overlay_masked.vert", "ss_overlay_masked.frag"),
        program("post_barrel", "post_barrel.vert", "post_barrel.frag"),
        program("distnoise", "post_distort_noise_rgb.vert", "post_distort_noise_rgb.frag"),
        program("vertoffset", "post_vertoffset.vert", "post_vertoffset.frag"),
        program("godrays", "post_godrays.vert", "post_godrays.frag"),
        program("radialblur", "post_radialblur.vert", "post_radialblur.frag"),
        program("hsl", "post_hsl.vert", "post_hsl.frag"),
        program("sharpenmono", "post_sharpen_mono.vert", "post_sharpen_mono.frag"),
        program("sharpenrgb", "post_sharpen_rgb.vert", "post_sharpen_rgb.frag"),
        program("circle_blur", "post_circle_blur.vert", "post_circle_blur.frag"),
        program("post_invert", "post_invert.vert", "post_invert.frag"),
    };
    // The whole sequence is compared exactly, so both a missing load and a doubled load fail.
    EXPECT_EQ(gfx.calls, expected);
    EXPECT_NE(post_vignette_texture, nullptr);
    EXPECT_NE(post_noise_texture, nullptr);

    PostRecorder again;
    // A fresh recorder that loads again and copies records no loads, because the once-only flags
    // belong to the module and not to the context.
    post_load_all(&again);
    post_copy(&again, post_vignette_texture);
    EXPECT_EQ(loadsOf(again.calls), Calls{}) << "the flags are per module, not per context";
}

// The table's generator written differently from the library: the remainder by 2^48 taken from the
// low 48 bits and the sign of the wrapped product.
std::vector<float> drand48Entries(size_t count) {
    // The seed is used directly as the state. Each step multiplies by 0x5DEECE66D and adds 11 in
    // wrapping 64-bit unsigned arithmetic.
    std::vector<float> entries;
    int64_t state = 1337;
    constexpr uint64_t kLow48 = (uint64_t{1} << 48) - 1;
    for (size_t i = 0; i < count; ++i) {
        const uint64_t wrapped = static_cast<uint64_t>(state) * 0x5DEECE66DULL + 11u;
        const bool negative = (wrapped >> 63) != 0;
        const int64_t low = static_cast<int64_t>(wrapped & kLow48);
        // A product whose top bit is set stands for a negative signed value, so it gets a negative
        // remainder. The low 48 bits minus 2^48 keeps the state within (-2^48, 2^48).
        state = negative && low != 0 ? low - (int64_t{1} << 48) : low;
        // Dividing by 2^49 maps the state into (-0.5, 0.5), and adding 0.5 moves it into (0, 1).
        entries.push_back(static_cast<float>(std::ldexp(static_cast<double>(state), -49) + 0.5));
    }
    return entries;
}

TEST(PostRandomTable, EntriesFollowTheDrand48SequenceFromSeed1337) {
    const std::vector<float> expected = drand48Entries(kRndTableSize);
    // Entry 0 by hand: 1337 * 0x5DEECE66D + 11 = 33712326537040, below 2^48; / 2^49 + 0.5.
    EXPECT_FLOAT_EQ(rnd_table[0], 0.5598851442f);
    size_t mismatches = 0;
    for (size_t i = 0; i < kRndTableSize; ++i) {
        // Exact float comparison: the table must match the sequence bit for bit.
        if (rnd_table[i] != expected[i]) {
            ADD_FAILURE_AT(__FILE__, __LINE__)
                << "entry " << i << " is " << rnd_table[i] << ", expected " << expected[i];
            // After five mismatches the loop stops, which keeps the log short but also ends the
            // range checks below.
            if (++mismatches == 5) {
                break;
            }
        }
        ASSERT_GE(rnd_table[i], 0.0f);
        ASSERT_LE(rnd_table[i], 1.0f);
    }
}

TEST(PostRandomTable, DrawsStartAtEntryOneAndWrapAroundToEntryZero) {
    // The test relies on a fresh process: no earlier case may have drawn.
    ASSERT_EQ(rnd_cursor, 0u) << "a fresh module starts its cursor at 0";
    // The cursor moves forward before it reads, so the first draw returns entry 1 rather than
    // entry 0.
    EXPECT_EQ(rnd_draw(), rnd_table[1]);
    for (uint32_t entry = 2; entry < kRndTableSize; ++entry) {
        ASSERT_EQ(rnd_draw(), rnd_table[entry]) << "draw " << entry;
    }
    // The 131072nd draw wraps the cursor to 0 and reads entry 0; the sequence then starts over.
    EXPECT_EQ(rnd_draw(), rnd_table[0]);
    EXPECT_EQ(rnd_cursor, 0u);
    EXPECT_EQ(rnd_draw(), rnd_table[1]);
}

// The generated pictures, checked for what the effects need from them.
class PostEffectTextures : public testing::Test {
protected:
    // Channel 0 stands for the pixel; the grey check in the vignette test shows that all three
    // channels agree.
    static int grey(const effecttextures::RgbImage& image, int x, int y) { return image.at(x, y, 0); }
};

TEST_F(PostEffectTextures, VignetteIsWhiteInTheMiddleAndDarkensTowardsTheEdgesOfTheWideFrame) {
    const effecttextures::RgbImage image = effecttextures::makeVignette();
    const int w = image.width;
    const int h = image.height;
    // The width over the height must be 2.35 to within 0.01.
    EXPECT_NEAR(static_cast<double>(w) / h, 2.35, 0.01);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            ASSERT_TRUE(image.at(x, y, 0) == image.at(x, y, 1) && image.at(x, y, 1) == image.at(x, y, 2))
                << "a grey picture, so the vignette tints nothing; (" << x << ", " << y << ")";
        }
    }
    // The centre must be pure white, so the vignette leaves the middle of a picture unchanged.
    EXPECT_EQ(grey(image, w / 2, h / 2), 255);
    const int corners[] = {grey(image, 0, 0), grey(image, w - 1, 0), grey(image, 0, h - 1),
                           grey(image, w - 1, h - 1)};
    for (const int corner : corners) {
        EXPECT_LT(corner, 40);
    }
    const int side = grey(image, 0, h / 2);
    const int top = grey(image, w / 2, 0);
    EXPECT_LT(side, top) << "on a wide frame the sides are further out than the top";
    EXPECT_LT(top, 250);
    // The two side midpoints may differ by up to 6 levels, allowing for the noise.
    EXPECT_NEAR(grey(image, 0, h / 2), grey(image, w - 1, h / 2), 6) << "symmetric";

    // Outwards along the middle row it only falls, apart from its small noise. A smooth ramp differs
    // from the mean of its neighbours by at most one step of rounding; the noise does more, now and
    // then, where the picture darkens.
    int brightest = 255;
    // brightest holds the running minimum outwards from the centre. A pixel may rise above it by
    // at most 6 levels of noise.
    int darkSamples = 0;
    int roughSamples = 0;
    for (int x = w / 2; x < w - 2; ++x) {
        const int value = grey(image, x, h / 2);
        EXPECT_LE(value, brightest + 6) << "x " << x;
        brightest = std::min(brightest, value);
        // The mean of the pixels two steps to either side. On a straight ramp such as 200, 199,
        // 198 the middle pixel differs from it by 0.
        const double neighbours = (grey(image, x - 2, h / 2) + grey(image, x + 2, h / 2)) / 2.0;
        EXPECT_LE(std::abs(value - neighbours), 7.0) << "x " << x;
        if (value < 200) {
            ++darkSamples;
            roughSamples += std::abs(value - neighbours) >= 1.5 ? 1 : 0;
        }
    }
    ASSERT_GT(darkSamples, 100);
    // More than a tenth of the dark samples must differ from their neighbours' mean by 1.5 or
    // more, which a smooth quantised ramp would not.
    EXPECT_GT(roughSamples, darkSamples / 10) << "a trace of noise breaks up the 8-bit steps";
}

TEST_F(PostEffectTextures, NoiseIsMidGreyGrainThatTilesWithoutASeam) {
    const effecttextures::RgbImage image = effecttextures::makeNoise();
    const int n = image.width;
    // The noise picture must be square, since it tiles in both directions.
    ASSERT_EQ(image.height, n);
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        double sum = 0.0;
        double squares = 0.0;
        double interiorStep = 0.0;
        double seamStep = 0.0;
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const double v = image.at(x, y, channel);
                sum += v;
                squares += v * v;
                if (x + 1 < n) {
                    interiorStep += std::abs(v - image.at(x + 1, y, channel));
                }
            }
            // One horizontal step across the wrap per row: from the last column back to the first.
            seamStep += std::abs(static_cast<double>(image.at(n - 1, y, channel)) - image.at(0, y, channel));
        }
        for (int x = 0; x < n; ++x) {
            // One vertical step across the wrap per column: from the top row back to the bottom
            // row.
            seamStep += std::abs(static_cast<double>(image.at(x, n - 1, channel)) - image.at(x, 0, channel));
        }
        const double count = static_cast<double>(n) * n;
        const double mean = sum / count;
        // Population standard deviation from the sums of values and squares: sqrt(E[v²] - mean²).
        const double deviation = std::sqrt(squares / count - mean * mean);
        EXPECT_NEAR(mean, 127.5, 3.0);
        EXPECT_GT(deviation, 30.0);
        EXPECT_LT(deviation, 60.0);
        // Across the wrap the grain changes as much as between any two neighbours, no more, no less.
        const double interior = interiorStep / (n * (n - 1.0));
        const double seam = seamStep / (2.0 * n);
        EXPECT_NEAR(seam / interior, 1.0, 0.15);
    }
    // The channels are independent, so the grain has colour.
    double products = 0.0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            products += (image.at(x, y, 0) - 127.5) * (image.at(x, y, 1) - 127.5);
        }
    }
    // The mean product of red and green about 127.5, scaled by 46², must stay below 0.05. A strong
    // link between the two channels would exceed it.
    EXPECT_LT(std::abs(products / (n * n)) / (46.0 * 46.0), 0.05);
}

TEST_F(PostEffectTextures, WrittenFilesAre24BitPicturesWithTheGeneratedPixels) {
    // A scratch folder gives the write a location of its own. The files are written into a
    // textures subfolder inside it.
    cTempDir dir;
    std::string error;
    ASSERT_TRUE(effecttextures::writeEffectTextures(dir.path() + "/textures", &error)) << error;
    struct Case {
        const char* file;
        effecttextures::RgbImage image;
    };
    // Each file is compared with a freshly generated image. This only works if generation gives
    // the same pixels each time it runs.
    const Case cases[] = {{"vignette02.png", effecttextures::makeVignette()},
                          {"noise.png", effecttextures::makeNoise()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dir.path() + "/textures/" + c.file;
        FIBITMAP* bitmap = FreeImage_Load(FIF_PNG, path.c_str(), 0);
        ASSERT_NE(bitmap, nullptr);
        // The texture cache takes only 24- and 32-bit pictures.
        EXPECT_EQ(FreeImage_GetBPP(bitmap), 24u);
        EXPECT_EQ(static_cast<int>(FreeImage_GetWidth(bitmap)), c.image.width);
        EXPECT_EQ(static_cast<int>(FreeImage_GetHeight(bitmap)), c.image.height);
        // The probes include the bottom-left pixel, a pixel near the top of the right edge and one
        // on the bottom row, so a flipped row order would fail.
        const int probes[][2] = {{0, 0}, {c.image.width - 1, 3}, {c.image.width / 3, c.image.height - 1}};
        for (const auto& probe : probes) {
            RGBQUAD colour{};
            // FreeImage counts rows from the bottom.
            ASSERT_TRUE(FreeImage_GetPixelColor(bitmap, static_cast<unsigned>(probe[0]),
                                                static_cast<unsigned>(c.image.height - 1 - probe[1]),
                                                &colour));
            // Each channel must match the generated byte exactly, so the PNG round trip may not
            // change any value.
            EXPECT_EQ(colour.rgbRed, c.image.at(probe[0], probe[1], 0));
            EXPECT_EQ(colour.rgbGreen, c.image.at(probe[0], probe[1], 1));
            EXPECT_EQ(colour.rgbBlue, c.image.at(probe[0], probe[1], 2));
        }
        // The bitmap is released at the end of each case. An assertion that fails earlier returns
        // before this line.
        FreeImage_Unload(bitmap);
    }
}

} // namespace
