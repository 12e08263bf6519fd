// The effect catalogue on a context that records every call: the uniforms each effect sets (in order,
// with the values worked out from its arguments), the clear flags of its binds, the render state of
// each draw, and how the multi-pass effects obtain, chain and give back their temporary targets.
#include "post/post_effects.h"
#include "post/post_programs.h"
#include "support/post_states.h"
#include "support/recordingGfxContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Also keeps the render state in force at each full-screen draw.
class StateRecordingGfx : public cRecordingGfxContext {
public:
    using cRecordingGfxContext::cRecordingGfxContext;
    // Copies the state before forwarding, so drawStates[i] is the state of the i-th draw and lines
    // up with the i-th entry that passesOf builds from the same recording; the base class still
    // records the call itself.
    void drawFullscreenQuad() override {
        drawStates.push_back(renderState());
        cRecordingGfxContext::drawFullscreenQuad();
    }
    // One entry per full-screen draw, in draw order; clearing calls elsewhere in this file does
    // not empty it.
    std::vector<RenderState> drawStates;
};

// Builds the exact text the recording context logs for a setVector call, with every float passed
// through recordedFloat, so expectations compare as plain strings and a value matches only if it
// formats identically.
std::string vec(const std::string& program, const std::string& uniform, float a, float b, float c, float d) {
    return "setVector(" + program + ", " + uniform + ", " + recordedFloat(a) + ", " + recordedFloat(b) +
           ", " + recordedFloat(c) + ", " + recordedFloat(d) + ")";
}
// Scalar uniforms are expected as the same value in all four components, e.g. vec4(p, "gamma",
// 0.8f) stands for (0.8, 0.8, 0.8, 0.8).
std::string vec4(const std::string& program, const std::string& uniform, float a) {
    return vec(program, uniform, a, a, a, a);
}
// Bindings are compared by the texture's numeric name: 7 for the fixture input, 9 for the lookup
// table and 1000 plus N for target rtN, as the own-texture check at the end of the file assumes.
std::string tex(const std::string& program, const std::string& uniform, uint32_t name) {
    return "setTexture(" + program + ", " + uniform + ", " + std::to_string(name) + ")";
}
// Size uniforms carry the size and its reciprocals: sizeVec(p, u, 960, 540) expects (960, 540,
// 1/960, 1/540).
std::string sizeVec(const std::string& program, const std::string& uniform, float w, float h) {
    return vec(program, uniform, w, h, 1.0f / w, 1.0f / h);
}

// One draw as "program target <- uniform=texture ...", from the recorded calls.
std::vector<std::string> passesOf(const std::vector<std::string>& calls) {
    // Target and program persist from draw to draw until the next bind or program switch, so an
    // effect that selects its program once still has it named on every pass; textures are
    // collected only since the previous draw.
    std::vector<std::string> passes;
    std::string target = "none";
    std::string program = "none";
    std::string reads;
    for (const std::string& call : calls) {
        // rfind at position 0 is a starts-with test; "unbind(" does not start with "bind(", so an
        // unbind leaves the last target in place.
        if (call.rfind("bind(", 0) == 0) {
            // Takes the text between "bind(" and the first comma: "bind(rt2, 0)" gives "rt2",
            // dropping the clear flags.
            target = call.substr(5, call.find(',') - 5);
        } else if (call.rfind("useProgramByName(", 0) == 0) {
            // 17 is the length of "useProgramByName(" and the one extra character trimmed is the
            // closing parenthesis, so "useProgramByName(dof)" gives "dof".
            program = call.substr(17, call.size() - 18);
        } else if (call.rfind("setTexture(", 0) == 0) {
            // The call has the shape setTexture(program, uniform, name); skipping the first ", "
            // lands on the uniform and the second on the name, so "setTexture(dof, depthtex, 900)"
            // adds " depthtex=900".
            const size_t uniform = call.find(", ") + 2;
            const size_t name = call.find(", ", uniform) + 2;
            reads += " " + call.substr(uniform, name - 2 - uniform) + "=" +
                     call.substr(name, call.size() - name - 1);
        } else if (call == "drawFullscreenQuad") {
            // Each read already starts with a space, so a pass that read nothing ends in "<-" and
            // one read looks like "dir_blur rt2 <- tex0=8".
            passes.push_back(program + " " + target + " <-" + reads);
            // Only the textures are reset here; program and target carry into the next pass.
            reads.clear();
        }
    }
    return passes;
}

// Keeps calls starting with prefix, in their original order; a short prefix such as "temp" matches
// both tempRenderTarget and tempRenderTargetScaled, while "tempRenderTarget(" leaves out the
// scaled ones.
std::vector<std::string> only(const std::vector<std::string>& calls, const std::string& prefix) {
    std::vector<std::string> kept;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(kept),
                 [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
    return kept;
}

// Each test gets a new fixture, so gfx starts with an empty record and its first target is rt1.
class PostEffectsTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // Runs every loader once, so the recordings below hold only the effects' own calls. The
        // context lives as long as the process because the noise texture it made stays in use.
        static cRecordingGfxContext loaderContext;
        post_load_all(&loaderContext);
    }

    // Draws are later compared against standardOver(callerState()) and the state after an effect
    // against callerState() itself, so the context must start in that caller state.
    void SetUp() override { gfx.renderState() = callerState(); }

    // The screen is 1920x1080, the same size as the input below, so most expectations here cannot
    // tell which of the two an effect reads its size from.
    StateRecordingGfx gfx{1920, 1080};
    // Input texture named 7, read by most effects and rebuilt for each test.
    Texture input = cRecordingGfxContext::textureOf(7, 1920, 1080);
};

using Effect = std::function<void(igfxContext*, const Texture*, PostTarget&)>;

// One single-pass effect: run on a target outWidth wide and 9/16 as high, it must bind that target
// with clear flags 'clear', select 'program' and set 'uniforms' in exactly this order before its
// one draw.
struct SinglePass {
    const char* name;
    int32_t outWidth;
    Effect run;
    const char* program;
    int clear;
    std::vector<std::string> uniforms;
};

// Each row runs on its own recorder, so its calls hold only that effect and its target is always
// rt1.
TEST_F(PostEffectsTest, SinglePassEffectsSetTheirUniformsInOrderAroundOneDraw) {
    // Five values: the expected levels_inout takes the first, second, fourth and fifth (16, 235,
    // 8, 250) and gamma the third (0.8).
    static const levels_params kLevels = {16.0f, 235.0f, 0.8f, 8.0f, 250.0f};
    // Identity levels, checked to be passed to the shader unchanged rather than skipped.
    static const levels_params kNeutral = {0.0f, 255.0f, 1.0f, 0.0f, 255.0f};
    static const float kParm[1] = {0.3f};
    static const float kScaleOne[1] = {1.0f};
    static const float kScaleTwo[1] = {2.0f};
    // The first hsl value is expected multiplied by 6.283 (1.0 gives 6.283, 0.5 gives 3.1415), the
    // other two passed as given and a zero fourth component added.
    static const float kHslFull[3] = {1.0f, 0.5f, -0.25f};
    static const float kHslHalf[3] = {0.5f, 0.0f, 0.0f};
    static const float kRadius[1] = {6.0f};
    // Named 9 so its binding is told apart from the input's 7; static so the capture-less lambda
    // can reach it.
    static Texture lut = cRecordingGfxContext::textureOf(9, 256, 1);
    // w and h are the input's size; the downsample row instead expects the 960x540 target's size
    // in its resolution uniform.
    const float w = 1920.0f;
    const float h = 1080.0f;
    // The vertoffset rows pin the second parms component: target width times scale over 1280 fits
    // all three, 1920 giving 1.5, 1280 giving 1.0 and 640 at scale 2 giving 1.0. Interlace and
    // vertoffset bind with clear flags 3, all others with 0; sharpen selects sharpenmono for mode
    // 0 and sharpenrgb for 1 and -3.
    const std::vector<SinglePass> rows = {
        {"downsample",
         960,
         [](auto g, auto t, auto& o) { post_downsample(g, t, o); },
         "downsample",
         0,
         {tex("downsample", "tex0", 7), sizeVec("downsample", "resolution", 960.0f, 540.0f)}},
        {"interlace filled",
         1920,
         [](auto g, auto t, auto& o) { post_interlace(g, t, o, true); },
         "interlace",
         3,
         {tex("interlace", "tex0", 7), vec4("interlace", "fill", 1.0f)}},
        {"interlace black",
         1920,
         [](auto g, auto t, auto& o) { post_interlace(g, t, o, false); },
         "interlace",
         3,
         {tex("interlace", "tex0", 7), vec4("interlace", "fill", 0.0f)}},
        {"levels",
         1920,
         [](auto g, auto t, auto& o) { post_levels(g, t, o, &kLevels, 2.5f); },
         "levels",
         0,
         {vec("levels", "levels_inout", 16.0f, 235.0f, 8.0f, 250.0f), vec4("levels", "gamma", 0.8f),
          vec4("levels", "time_s", 2.5f), tex("levels", "tex0", 7)}},
        {"levels neutral",
         1920,
         [](auto g, auto t, auto& o) { post_levels(g, t, o, &kNeutral, 0.0f); },
         "levels",
         0,
         {vec("levels", "levels_inout", 0.0f, 255.0f, 0.0f, 255.0f), vec4("levels", "gamma", 1.0f),
          vec4("levels", "time_s", 0.0f), tex("levels", "tex0", 7)}},
        {"coloffset",
         1920,
         [](auto g, auto t, auto& o) { post_coloffset(g, t, o, 5.0f, 2.0f); },
         "coloffset",
         0,
         {tex("coloffset", "tex0", 7), vec4("coloffset", "aspect", w / h),
          sizeVec("coloffset", "tex0siz", w, h), vec("coloffset", "parms", 5.0f, 2.0f, 0.0f, 0.0f)}},
        {"vertoffset 1920 wide",
         1920,
         [](auto g, auto t, auto& o) { post_vertoffset(g, t, o, kParm, kScaleOne); },
         "vertoffset",
         3,
         {tex("vertoffset", "tex0", 7), vec("vertoffset", "parms", 0.3f, 1.5f, 0.0f, 0.0f)}},
        {"vertoffset 1280 wide",
         1280,
         [](auto g, auto t, auto& o) { post_vertoffset(g, t, o, kParm, kScaleOne); },
         "vertoffset",
         3,
         {tex("vertoffset", "tex0", 7), vec("vertoffset", "parms", 0.3f, 1.0f, 0.0f, 0.0f)}},
        {"vertoffset 640 wide, scale 2",
         640,
         [](auto g, auto t, auto& o) { post_vertoffset(g, t, o, kParm, kScaleTwo); },
         "vertoffset",
         3,
         {tex("vertoffset", "tex0", 7), vec("vertoffset", "parms", 0.3f, 1.0f, 0.0f, 0.0f)}},
        {"distnoise",
         1920,
         [](auto g, auto t, auto& o) { post_distnoise(g, t, o, 3.0f, 4.0f, 2.0f); },
         "distnoise",
         0,
         {tex("distnoise", "tex0", 7), vec4("distnoise", "time", 3.0f), sizeVec("distnoise", "tex0siz", w, h),
          vec("distnoise", "distval", 4.0f, 2.0f, 0.0f, 0.0f)}},
        {"barrel",
         1920,
         [](auto g, auto t, auto& o) { post_barrel(g, t, o); },
         "post_barrel",
         0,
         {tex("post_barrel", "tex0", 7)}},
        {"digiglitch",
         1920,
         [](auto g, auto t, auto& o) { post_digiglitch(g, t, o, 0.5f, 3.0f); },
         "digiglitch",
         0,
         {vec("digiglitch", "parms", 0.5f, 3.0f, 0.0f, 0.0f), tex("digiglitch", "tex0", 7)}},
        {"digiglitch2",
         1920,
         [](auto g, auto t, auto& o) { post_digiglitch2(g, t, o, 4.0f, 0.25f); },
         "digiglitch2",
         0,
         {vec4("digiglitch2", "time_s", 4.0f), vec4("digiglitch2", "glitch", 0.25f),
          tex("digiglitch2", "tex", 7)}},
        {"rgb lut",
         1920,
         [](auto g, auto t, auto& o) { post_rgb_lut(g, t, &lut, o, 0.6f); },
         "post_rgb_lut",
         0,
         {tex("post_rgb_lut", "tex0", 7), tex("post_rgb_lut", "rgb_lut", 9),
          vec4("post_rgb_lut", "opasity", 0.6f)}},
        {"godrays",
         1920,
         [](auto g, auto t, auto& o) { post_godrays(g, t, o, 5.0f, 0.7f); },
         "godrays",
         0,
         {tex("godrays", "tex0", 7), sizeVec("godrays", "tex0siz", w, h), vec4("godrays", "time_s", 5.0f),
          vec4("godrays", "multiplier", 0.7f)}},
        {"hsl full turn",
         1920,
         [](auto g, auto t, auto& o) { post_hsl(g, t, o, kHslFull); },
         "hsl",
         0,
         {vec("hsl", "hsl_adjust", 6.283f, 0.5f, -0.25f, 0.0f), tex("hsl", "tex0", 7)}},
        {"hsl half turn",
         1920,
         [](auto g, auto t, auto& o) { post_hsl(g, t, o, kHslHalf); },
         "hsl",
         0,
         {vec("hsl", "hsl_adjust", 3.1415f, 0.0f, 0.0f, 0.0f), tex("hsl", "tex0", 7)}},
        {"sharpen mono",
         1920,
         [](auto g, auto t, auto& o) { post_sharpen(g, t, o, 1.0f, 0.0125f, 0.8f, 2.0f, 0, 0.3f); },
         "sharpenmono",
         0,
         {vec("sharpenmono", "sharpen", 1.0f, 0.0125f, 0.8f, 0.3f), tex("sharpenmono", "tex0", 7),
          vec4("sharpenmono", "time_s", 2.0f), sizeVec("sharpenmono", "texelsize", w, h)}},
        {"sharpen rgb 1",
         1920,
         [](auto g, auto t, auto& o) { post_sharpen(g, t, o, 0.2f, 0.0f, 1.0f, 2.0f, 1, 0.0f); },
         "sharpenrgb",
         0,
         {vec("sharpenrgb", "sharpen", 0.2f, 0.0f, 1.0f, 0.0f), tex("sharpenrgb", "tex0", 7),
          vec4("sharpenrgb", "time_s", 2.0f), sizeVec("sharpenrgb", "texelsize", w, h)}},
        {"sharpen rgb -3",
         1920,
         [](auto g, auto t, auto& o) { post_sharpen(g, t, o, 0.2f, 0.0f, 1.0f, 2.0f, -3, 0.0f); },
         "sharpenrgb",
         0,
         {vec("sharpenrgb", "sharpen", 0.2f, 0.0f, 1.0f, 0.0f), tex("sharpenrgb", "tex0", 7),
          vec4("sharpenrgb", "time_s", 2.0f), sizeVec("sharpenrgb", "texelsize", w, h)}},
        {"radialblur",
         1920,
         [](auto g, auto t, auto& o) { post_radialblur(g, t, o, 2.0f, 0.05f); },
         "radialblur",
         0,
         {tex("radialblur", "tex0", 7), vec4("radialblur", "time_s", 2.0f),
          vec4("radialblur", "dist", 0.05f)}},
        {"circle blur",
         1920,
         [](auto g, auto t, auto& o) { post_circle_blur(g, t, o, kRadius); },
         "circle_blur",
         0,
         {tex("circle_blur", "tex0", 7), sizeVec("circle_blur", "tex0siz", w, h),
          vec4("circle_blur", "radius", 6.0f)}},
        {"invert",
         1920,
         [](auto g, auto t, auto& o) { post_invert(g, t, o); },
         "post_invert",
         0,
         {tex("post_invert", "tex0", 7)}},
        {"dir_blur_rnd",
         1920,
         [](auto g, auto t, auto& o) { post_dir_blur_rnd(g, t, o, 3.0f, -2.0f, 1.5f); },
         "dir_blur_rnd",
         0,
         {tex("dir_blur_rnd", "tex0", 7), vec("dir_blur_rnd", "blurdir", 3.0f, -2.0f, 0.0f, 0.0f),
          sizeVec("dir_blur_rnd", "tex0siz", w, h), vec4("dir_blur_rnd", "time_s", 1.5f)}},
    };
    for (const SinglePass& row : rows) {
        SCOPED_TRACE(row.name);
        StateRecordingGfx recorder(1920, 1080);
        // The recorder is new, so its state must be set to the caller state again; the fixture's
        // SetUp covers only gfx.
        recorder.renderState() = callerState();
        // Integer 9/16 of the width: 1920 gives 1080, 1280 gives 720, 960 gives 540 and 640 gives
        // 360.
        cFakeRenderTarget* target = recorder.makeTarget(row.outWidth, row.outWidth * 9 / 16);
        PostTarget out = target;
        // Every row reads the same 1920x1080 input named 7, so between the vertoffset rows only
        // the target's width changes.
        row.run(&recorder, &input, out);

        // Each single-pass effect pushes state before binding and pops it after unbinding, with
        // program and uniforms set between the bind and the one draw.
        std::vector<std::string> expected = {
            "pushRenderState", "bind(" + target->label() + ", " + std::to_string(row.clear) + ")",
            std::string("useProgramByName(") + row.program + ")"};
        expected.insert(expected.end(), row.uniforms.begin(), row.uniforms.end());
        expected.insert(expected.end(),
                        {"drawFullscreenQuad", "unbind(" + target->label() + ")", "popRenderState"});
        EXPECT_EQ(recorder.calls, expected);
        // ASSERT rather than EXPECT because the next line indexes the first entry.
        ASSERT_EQ(recorder.drawStates.size(), 1u);
        // The draw runs under the standard state derived from the caller's, and the caller's own
        // state is back once the effect returns.
        EXPECT_EQ(renderStateBits(recorder.drawStates[0]), renderStateBits(standardOver(callerState())));
        EXPECT_EQ(renderStateBits(recorder.renderState()), renderStateBits(callerState()));
    }
}

TEST_F(PostEffectsTest, GrainTakesTwoDrawsFromTheRandomTableFirstOneScaledBy23) {
    // The noise texture is made by the loaders run in SetUpTestSuite; without it the reads below
    // would go through a null pointer.
    ASSERT_NE(post_noise_texture, nullptr);
    cFakeRenderTarget* target = gfx.makeTarget(1920, 1080);
    PostTarget out = target;
    const uint32_t noise = post_noise_texture->name;
    // The dimensions uniform is the number of noise tiles across 1920x1080, that size divided by
    // the noise texture's size in each direction.
    const float tilesX = 1920.0f / static_cast<float>(post_noise_texture->width);
    const float tilesY = 1080.0f / static_cast<float>(post_noise_texture->height);
    // Every index and the final cursor in the expectations are masked with kRndTableSize - 1, so
    // each start is checked against the same wrap rule.
    for (const uint32_t start : {100u, 131070u}) {
        SCOPED_TRACE("cursor " + std::to_string(start));
        // gfx is shared across iterations, so only this iteration's calls are compared.
        gfx.calls.clear();
        rnd_cursor = start;
        // The effect is expected to read the two entries after the cursor: the first, times 23,
        // becomes the third time component and the second, times 67, the second.
        const float r1 = rnd_table[(start + 1) & (kRndTableSize - 1)];
        const float r2 = rnd_table[(start + 2) & (kRndTableSize - 1)];
        post_grain(&gfx, &input, out, 0.4f, 2.0f);
        const std::vector<std::string> expected = {tex("grain", "tex_noise", noise),
                                                   tex("grain", "tex_img", 7),
                                                   vec4("grain", "scale", 1.0f),
                                                   vec4("grain", "opasity", 0.4f),
                                                   vec("grain", "dimensions", tilesX, tilesY, 0.0f, 0.0f),
                                                   vec("grain", "time", 2.0f, 67.0f * r2, 23.0f * r1, 0.0f)};
        // "set" keeps the setTexture and setVector calls and drops push, bind, program, draw,
        // unbind and pop.
        std::vector<std::string> uniforms = only(gfx.calls, "set");
        EXPECT_EQ(uniforms, expected);
        // Two reads leave the cursor two places on, masked the same way.
        EXPECT_EQ(rnd_cursor, (start + 2) & (kRndTableSize - 1));
    }
}

TEST_F(PostEffectsTest, DepthOfFieldReadsColourAndDepthOfItsInputTargetBeforePushing) {
    // Source is rt1 and output rt2, so the colour read 1001 and the bind of rt2 follow from
    // creation order.
    cFakeRenderTarget* source = gfx.makeTarget(1280, 544);
    cFakeRenderTarget* target = gfx.makeTarget(1280, 544);
    PostTarget in = source;
    PostTarget out = target;
    // The depth texture is fetched before the state push and read as depthtex; tex0siz is the
    // 1280x544 source's size.
    post_dof(&gfx, in, out, 0.4f, 8.0f);
    const std::vector<std::string> expected = {"depthTexture(rt1)",
                                               "pushRenderState",
                                               "bind(rt2, 0)",
                                               "useProgramByName(dof)",
                                               tex("dof", "tex0", 1001),
                                               vec("dof", "parms", 0.4f, 8.0f, 0.0f, 0.0f),
                                               tex("dof", "depthtex", 900),
                                               sizeVec("dof", "tex0siz", 1280.0f, 544.0f),
                                               "drawFullscreenQuad",
                                               "unbind(rt2)",
                                               "popRenderState"};
    EXPECT_EQ(gfx.calls, expected);
}

TEST_F(PostEffectsTest, DirBlurSelectsItsProgramOnceAndGoesThroughOneTargetOfTheInputsSize) {
    // The input is smaller than the 1920x1080 screen, so the 240x135 temporary and tex0siz show
    // the effect sizes itself by its input.
    Texture small = cRecordingGfxContext::textureOf(8, 240, 135);
    cFakeRenderTarget* target = gfx.makeTarget(240, 135);
    PostTarget out = target;
    // The horizontal pass reads the input into the temporary rt2 with blurdir (4, 0), the vertical
    // pass reads rt2's texture 1002 into the output with (0, 4), and the temporary goes back only
    // after the state pop.
    post_dir_blur(&gfx, &small, out, 3.5f, 4.0f);
    const std::vector<std::string> expected = {"pushRenderState",
                                               "useProgramByName(dir_blur)",
                                               vec("dir_blur", "time_s", 3.5f, 0.0f, 0.0f, 0.0f),
                                               sizeVec("dir_blur", "tex0siz", 240.0f, 135.0f),
                                               "tempRenderTarget(240, 135) = rt2",
                                               "bind(rt2, 0)",
                                               tex("dir_blur", "tex0", 8),
                                               vec("dir_blur", "blurdir", 4.0f, 0.0f, 0.0f, 0.0f),
                                               "drawFullscreenQuad",
                                               "unbind(rt2)",
                                               "bind(rt1, 0)",
                                               tex("dir_blur", "tex0", 1002),
                                               vec("dir_blur", "blurdir", 0.0f, 4.0f, 0.0f, 0.0f),
                                               "drawFullscreenQuad",
                                               "unbind(rt1)",
                                               "popRenderState",
                                               "releaseTempRenderTarget(rt2)"};
    EXPECT_EQ(gfx.calls, expected);
    // Both draws, not just the last, run under the standard state.
    for (const RenderState& state : gfx.drawStates) {
        EXPECT_EQ(renderStateBits(state), renderStateBits(standardOver(callerState())));
    }
}

TEST_F(PostEffectsTest, DirBlurInPlaceReadsTheTargetsOwnTextureOnlyInTheFirstPass) {
    cFakeRenderTarget* target = gfx.makeTarget(640, 272);
    PostTarget out = target;
    // With no separate input, the first pass reads the output's own texture 1001 into the
    // temporary rt2 and the second writes back into rt1 from 1002, so neither pass reads the
    // target it draws into.
    post_dir_blur_rt(&gfx, out, 0.0f, 2.0f);
    EXPECT_EQ(passesOf(gfx.calls),
              (std::vector<std::string>{"dir_blur rt2 <- tex0=1001", "dir_blur rt1 <- tex0=1002"}));
    // Exactly one temporary, of the output's size.
    EXPECT_EQ(only(gfx.calls, "tempRenderTarget"),
              std::vector<std::string>{"tempRenderTarget(640, 272) = rt2"});
}

TEST_F(PostEffectsTest, FxaaThresholdsAreFixedWhateverTheSubpixelAmount) {
    // The thresholds 0.166 and 0.0833 stay fixed while subpix is passed through, checked at both
    // ends of its range and in between.
    for (const float subpix : {0.0f, 0.75f, 1.0f}) {
        SCOPED_TRACE("subpix " + recordedFloat(subpix));
        // Screen and input are 1280x544, so fxaaQualityRcpFrame is 1/1280 and 1/544 with two zero
        // components.
        StateRecordingGfx recorder(1280, 544);
        Texture frame = cRecordingGfxContext::textureOf(7, 1280, 544);
        cFakeRenderTarget* target = recorder.makeTarget(1280, 544);
        PostTarget out = target;
        post_fxaa(&recorder, &frame, out, subpix);
        // The quality pass reads the input itself: no preparing pass, no temporary target.
        const std::vector<std::string> expected = {
            "pushRenderState",
            "bind(rt1, 0)",
            "useProgramByName(fxaa)",
            tex("fxaa", "tex0", 7),
            vec("fxaa", "fxaaQualityRcpFrame", 1.0f / 1280.0f, 1.0f / 544.0f, 0.0f, 0.0f),
            vec4("fxaa", "fxaaQualitySubpix", subpix),
            vec4("fxaa", "fxaaQualityEdgeThreshold", 0.166f),
            vec4("fxaa", "fxaaQualityEdgeThresholdMin", 0.0833f),
            "drawFullscreenQuad",
            "unbind(rt1)",
            "popRenderState"};
        EXPECT_EQ(recorder.calls, expected);
    }
}

TEST_F(PostEffectsTest, FxaaOfATargetsOwnTextureReadsACopyOfIt) {
    cFakeRenderTarget* target = gfx.makeTarget(1280, 544);
    PostTarget out = target;
    // Passing the output's own texture makes the effect copy it first: fxaa_prepass draws 1001
    // into rt2, then fxaa reads the copy 1002 into rt1.
    post_fxaa(&gfx, out->texture(), out, 0.75f);
    EXPECT_EQ(passesOf(gfx.calls),
              (std::vector<std::string>{"fxaa_prepass rt2 <- tex0=1001", "fxaa rt1 <- tex0=1002"}));
    EXPECT_EQ(only(gfx.calls, "temp"), std::vector<std::string>{"tempRenderTarget(1280, 544) = rt2"});
    // The copy's temporary is given back before the effect returns.
    EXPECT_EQ(gfx.outstandingTargets(), 0);
}

TEST_F(PostEffectsTest, UnsharpBlursAnEighthSizeCopyOfTheScreenAndMasksAgainstIt) {
    cFakeRenderTarget* target = gfx.makeTarget(1920, 1080);
    PostTarget out = target;
    // 0.6 shows up as the unsharp opacity and 1.0 as the blur amount in blurdir.
    post_unsharp(&gfx, &input, out, 0.6f, 1.0f);
    // Each tempRenderTargetScaled(n) is followed by a target of the 1920x1080 screen over n
    // (960x540, 480x270, 240x135); the fifth, unscaled one matches the eighth level and serves as
    // the blur's scratch.
    EXPECT_EQ(only(gfx.calls, "temp"),
              (std::vector<std::string>{"tempRenderTargetScaled(2)", "tempRenderTarget(960, 540) = rt2",
                                        "tempRenderTargetScaled(4)", "tempRenderTarget(480, 270) = rt3",
                                        "tempRenderTargetScaled(8)", "tempRenderTarget(240, 135) = rt4",
                                        "tempRenderTarget(240, 135) = rt5"}));
    // The input is halved three times through rt2, rt3 and rt4; rt4 is blurred horizontally into
    // rt5 and vertically back, and the final pass masks the input 7 against the blurred
    // eighth-size copy 1004.
    EXPECT_EQ(
        passesOf(gfx.calls),
        (std::vector<std::string>{"downsample rt2 <- tex0=7", "downsample rt3 <- tex0=1002",
                                  "downsample rt4 <- tex0=1003", "dir_blur rt5 <- tex0=1004",
                                  "dir_blur rt4 <- tex0=1005", "unsharp rt1 <- tex=7 tex_blurred=1004"}));
    EXPECT_EQ(only(gfx.calls, "setVector(dir_blur, blurdir"),
              (std::vector<std::string>{vec("dir_blur", "blurdir", 1.0f, 0.0f, 0.0f, 0.0f),
                                        vec("dir_blur", "blurdir", 0.0f, 1.0f, 0.0f, 0.0f)}));
    EXPECT_EQ(only(gfx.calls, "setVector(unsharp"),
              std::vector<std::string>{vec4("unsharp", "opasity", 0.6f)});
    // Temporaries go back in the reverse of the order they were taken.
    EXPECT_EQ(only(gfx.calls, "release"),
              (std::vector<std::string>{"releaseTempRenderTarget(rt5)", "releaseTempRenderTarget(rt4)",
                                        "releaseTempRenderTarget(rt3)", "releaseTempRenderTarget(rt2)"}));
}

// Compound effects read their input's size to size their targets: without an input they draw
// nothing, take no target and say so once.
TEST_F(PostEffectsTest, MultiPassEffectsWithoutAnInputDrawNothingAndLogOneLine) {
    static const glow_levels kGlow = {64.0f, 255.0f, 1.3f};
    static const glow_weights kWeights = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    static const float kDir[2] = {1.0f, 0.0f};
    struct Row {
        const char* name;
        Effect run;
    };
    const std::vector<Row> rows = {
        {"post_dir_blur", [](auto g, auto t, auto& o) { post_dir_blur(g, t, o, 1.0f, 1.0f); }},
        {"post_fxaa", [](auto g, auto t, auto& o) { post_fxaa(g, t, o, 0.75f); }},
        {"post_unsharp", [](auto g, auto t, auto& o) { post_unsharp(g, t, o, 1.0f, 1.0f); }},
        {"post_glow", [](auto g, auto t, auto& o) { post_glow(g, t, o, &kGlow, &kWeights, 1.0f, 2.0f); }},
        {"post_streaks", [](auto g, auto t, auto& o) { post_streaks(g, t, o, 1.0f, &kGlow, kDir); }},
        {"post_streaks_add",
         [](auto g, auto t, auto& o) { post_streaks_add(g, t, o, 1.0f, &kGlow, 0.5f, kDir); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StateRecordingGfx recorder(1920, 1080);
        cFakeRenderTarget* target = recorder.makeTarget(1920, 1080);
        PostTarget out = target;
        // Stderr is captured so the log can be compared whole, trailing newline included, and
        // checked to be a single line.
        testing::internal::CaptureStderr();
        row.run(&recorder, nullptr, out);
        const std::string log = testing::internal::GetCapturedStderr();
        // The message names the effect, so each row's name must be the function's own name.
        EXPECT_EQ(log, std::string("## ERRR: ") + row.name + ": no input texture, nothing drawn\n");
        // calls.front() is streamed only when the expectation fails, that is when calls is not
        // empty, so it never reads an empty vector.
        EXPECT_TRUE(recorder.calls.empty()) << recorder.calls.front();
    }
}

TEST_F(PostEffectsTest, UnsharpOnAScreenUnderEightPixelsDrawsNothingAndLogsOneLine) {
    // Either side under eight is enough for the effect to refuse.
    for (const auto& [width, height] : {std::pair{7, 200}, std::pair{200, 7}, std::pair{1, 1}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // The input stays 1920x1080 and only the screen is small, so the 8x8 limit is read from
        // the screen, not from the input.
        StateRecordingGfx recorder(width, height);
        cFakeRenderTarget* target = recorder.makeTarget(width, height);
        PostTarget out = target;
        testing::internal::CaptureStderr();
        post_unsharp(&recorder, &input, out, 1.0f, 1.0f);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "## ERRR: post_unsharp: screen under 8x8, nothing drawn\n");
        // Nothing drawn, and no temporary left out even if some were taken before the refusal.
        EXPECT_TRUE(passesOf(recorder.calls).empty());
        EXPECT_EQ(recorder.outstandingTargets(), 0);
    }
    // Eight pixels is enough: the eighth-size level has one.
    StateRecordingGfx recorder(8, 8);
    cFakeRenderTarget* target = recorder.makeTarget(8, 8);
    PostTarget out = target;
    post_unsharp(&recorder, &input, out, 1.0f, 1.0f);
    // Six passes: the same three downsamples, two blurs and mask pass as at full size.
    EXPECT_EQ(passesOf(recorder.calls).size(), 6u);
}

class GlowTest : public PostEffectsTest {
protected:
    void runGlow(float spread) {
        cFakeRenderTarget* target = gfx.makeTarget(1920, 1080);
        PostTarget out = target;
        post_glow(&gfx, &input, out, &levels, &weights, 4.0f, spread);
    }
    // The first value is the bright pass's black point, the second the final stretch's white point
    // and the third its gamma, as the levels uniforms in the chain test show.
    glow_levels levels = {64.0f, 200.0f, 1.5f};
    // The add passes take the fourth and fifth values for the smallest level, then the third,
    // second and first, each paired with 1.0.
    glow_weights weights = {0.5f, 0.25f, 2.0f, 0.125f, 3.0f};
};

TEST_F(GlowTest, TakesNineLevelTargetsByTruncatedHalvingAndGivesThemBackInReverse) {
    runGlow(0.0f);
    const std::vector<std::string> temps = only(gfx.calls, "tempRenderTarget(");
    // ASSERT_GE because the blurs' own temporaries follow the nine level targets.
    ASSERT_GE(temps.size(), 9u);
    // Integer halving from 1920x1080: 135/2 gives 67 and 67/2 gives 33; each level takes two
    // targets except the thirty-second, which takes one.
    EXPECT_EQ(
        std::vector<std::string>(temps.begin(), temps.begin() + 9),
        (std::vector<std::string>{"tempRenderTarget(960, 540) = rt2", "tempRenderTarget(960, 540) = rt3",
                                  "tempRenderTarget(480, 270) = rt4", "tempRenderTarget(480, 270) = rt5",
                                  "tempRenderTarget(240, 135) = rt6", "tempRenderTarget(240, 135) = rt7",
                                  "tempRenderTarget(120, 67) = rt8", "tempRenderTarget(120, 67) = rt9",
                                  "tempRenderTarget(60, 33) = rt10"}));
    const std::vector<std::string> releases = only(gfx.calls, "release");
    ASSERT_GE(releases.size(), 9u);
    std::vector<std::string> expectedTail;
    // Expects rt10 down to rt2, the reverse of the order taken.
    for (int n = 10; n >= 2; --n) {
        expectedTail.push_back("releaseTempRenderTarget(rt" + std::to_string(n) + ")");
    }
    EXPECT_EQ(std::vector<std::string>(releases.end() - 9, releases.end()), expectedTail);
    // Nothing is drawn after the levels go back.
    EXPECT_EQ(gfx.calls.back(), "releaseTempRenderTarget(rt2)");
    // The blur temporaries, rt11 to rt15, are back as well.
    EXPECT_EQ(gfx.outstandingTargets(), 0);
}

TEST_F(GlowTest, ChainsBrightPassDownsamplesBlursAndAddPassesUpToTheFinalDitheredAdd) {
    runGlow(0.0f);
    // rt2/rt3 half (bright copy, accumulator), rt4/rt5 quarter, rt6/rt7 eighth, rt8/rt9 sixteenth,
    // rt10 thirty-second; rt11 to rt15 are the blurs' own temporaries.
    const std::vector<std::string> expected = {"downsample rt3 <- tex0=7",
                                               "levels rt2 <- tex0=1003",
                                               "downsample rt4 <- tex0=1002",
                                               "downsample rt6 <- tex0=1004",
                                               "downsample rt8 <- tex0=1006",
                                               "downsample rt10 <- tex0=1008",
                                               "dir_blur rt11 <- tex0=1010",
                                               "dir_blur rt10 <- tex0=1011",
                                               "add_comp rt9 <- tex_over=1008 tex_under=1010",
                                               "dir_blur rt12 <- tex0=1009",
                                               "dir_blur rt9 <- tex0=1012",
                                               "add_comp rt7 <- tex_over=1006 tex_under=1009",
                                               "dir_blur rt13 <- tex0=1007",
                                               "dir_blur rt7 <- tex0=1013",
                                               "add_comp rt5 <- tex_over=1004 tex_under=1007",
                                               "dir_blur rt14 <- tex0=1005",
                                               "dir_blur rt5 <- tex0=1014",
                                               "add_comp rt3 <- tex_over=1002 tex_under=1005",
                                               "dir_blur rt15 <- tex0=1003",
                                               "dir_blur rt3 <- tex0=1015",
                                               "levels rt2 <- tex0=1003",
                                               "add_comp_dither rt1 <- tex_over=1002 tex_under=7"};
    // The input is downsampled into rt3 and bright-passed into rt2, which is halved down to rt10;
    // from rt10 up, each level is blurred through a fresh temporary and added under the next
    // larger level's downsample into that level's spare target, until rt3 holds the sum, which is
    // blurred, stretched by a second levels pass into rt2 and added with dither over the input.
    EXPECT_EQ(passesOf(gfx.calls), expected);
    // The bright pass takes the first level as black point with white 255 and gamma 1.3, which is
    // not among these levels; the final stretch takes the second as white point and the third,
    // 1.5, as gamma.
    EXPECT_EQ(only(gfx.calls, "setVector(levels, levels_inout"),
              (std::vector<std::string>{vec("levels", "levels_inout", 64.0f, 255.0f, 0.0f, 255.0f),
                                        vec("levels", "levels_inout", 0.0f, 200.0f, 0.0f, 255.0f)}));
    EXPECT_EQ(only(gfx.calls, "setVector(levels, gamma"),
              (std::vector<std::string>{vec4("levels", "gamma", 1.3f), vec4("levels", "gamma", 1.5f)}));
    // Add opacities go smallest level first: weights 0.125 and 3.0, then 2.0, 0.25 and 0.5 each
    // with 1.0; the final dithered add uses 1.0 and 1.0.
    EXPECT_EQ(only(gfx.calls, "setVector(add_comp"),
              (std::vector<std::string>{vec("add_comp", "opasity", 0.125f, 3.0f, 0.0f, 0.0f),
                                        vec("add_comp", "opasity", 2.0f, 1.0f, 0.0f, 0.0f),
                                        vec("add_comp", "opasity", 0.25f, 1.0f, 0.0f, 0.0f),
                                        vec("add_comp", "opasity", 0.5f, 1.0f, 0.0f, 0.0f),
                                        vec("add_comp_dither", "opasity", 1.0f, 1.0f, 0.0f, 0.0f)}));
}

TEST_F(GlowTest, InputsTooSmallForFiveLevelsAreShownWithoutGlow) {
    // Either side at 31 is too small; the screen stays 1920x1080, so here the limit comes from the
    // input's size, unlike unsharp's.
    for (const auto& [width, height] : {std::pair{31, 200}, std::pair{200, 31}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        StateRecordingGfx recorder(1920, 1080);
        Texture small = cRecordingGfxContext::textureOf(7, width, height);
        cFakeRenderTarget* target = recorder.makeTarget(width, height);
        PostTarget out = target;
        post_glow(&recorder, &small, out, &levels, &weights, 1.0f, 0.0f);
        EXPECT_TRUE(only(recorder.calls, "temp").empty());
        // Such an input is copied to the output in one passthrough draw with no temporaries.
        EXPECT_EQ(passesOf(recorder.calls), std::vector<std::string>{"passthrough rt1 <- tex0=7"});
    }
}

TEST_F(GlowTest, BlurAmountsGrowWithSpreadTowardTheSmallLevels) {
    struct Case {
        float spread;
        std::vector<float> amounts; // thirty-second level first
    };
    // The expected amounts fit 1 + spread * (2^k - 1), k running from 4 at the thirty-second level
    // down to 0: spread 0.25 gives 1 + 0.25 * 15 = 4.75 and 1 + 0.25 * 7 = 2.75, and spread 0
    // leaves every level at 1.
    const std::vector<Case> cases = {{0.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},
                                     {1.0f, {16.0f, 8.0f, 4.0f, 2.0f, 1.0f}},
                                     {0.25f, {4.75f, 2.75f, 1.75f, 1.25f, 1.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("spread " + recordedFloat(c.spread));
        // gfx is shared across cases, so clearing keeps each case's blurdirs apart; target numbers
        // keep counting on, which these checks ignore.
        gfx.calls.clear();
        runGlow(c.spread);
        std::vector<std::string> expected;
        // Each level is blurred horizontally then vertically with the same amount.
        for (const float amount : c.amounts) {
            expected.push_back(vec("dir_blur", "blurdir", amount, 0.0f, 0.0f, 0.0f));
            expected.push_back(vec("dir_blur", "blurdir", 0.0f, amount, 0.0f, 0.0f));
        }
        EXPECT_EQ(only(gfx.calls, "setVector(dir_blur, blurdir"), expected);
    }
}

TEST_F(PostEffectsTest, StreaksRunSevenPassesThroughTwoHalfSizeTargetsEvenWithoutADirection) {
    // The first value is the bright pass's black point and the second the stretch's white point,
    // here deliberately lower than the black point.
    glow_levels levels = {240.0f, 190.0f, 1.3f};
    struct Case {
        float dir[2];
        std::vector<std::string> blurdirs;
    };
    // The lengths are 1, 5, 20, 40 and 80 input pixels; after the first pass they are counted in the
    // half-size texels.
    const std::vector<Case> cases = {
        {{0.0f, 0.0f}, std::vector<std::string>(5, vec("dir_blur_rnd", "blurdir", 0.0f, 0.0f, 0.0f, 0.0f))},
        {{1.0f, 0.5f},
         {vec("dir_blur_rnd", "blurdir", 1.0f, 0.5f, 0.0f, 0.0f),
          vec("dir_blur_rnd", "blurdir", 2.5f, 1.25f, 0.0f, 0.0f),
          vec("dir_blur_rnd", "blurdir", 10.0f, 5.0f, 0.0f, 0.0f),
          vec("dir_blur_rnd", "blurdir", 20.0f, 10.0f, 0.0f, 0.0f),
          vec("dir_blur_rnd", "blurdir", 40.0f, 20.0f, 0.0f, 0.0f)}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("dir " + recordedFloat(c.dir[0]) + ", " + recordedFloat(c.dir[1]));
        StateRecordingGfx recorder(1920, 1080);
        recorder.renderState() = callerState();
        cFakeRenderTarget* target = recorder.makeTarget(1920, 1080);
        PostTarget out = target;
        // Each case gets a new recorder, so out is rt1 and the temporaries are rt2 and rt3 in
        // both.
        post_streaks(&recorder, &input, out, 1.0f, &levels, c.dir);
        // The bright pass goes into out at full size, the stretch back into out from half size.
        EXPECT_EQ(passesOf(recorder.calls),
                  (std::vector<std::string>{"levels rt1 <- tex0=7", "dir_blur_rnd rt2 <- tex0=1001",
                                            "dir_blur_rnd rt3 <- tex0=1002", "dir_blur_rnd rt2 <- tex0=1003",
                                            "dir_blur_rnd rt3 <- tex0=1002", "dir_blur_rnd rt2 <- tex0=1003",
                                            "levels rt1 <- tex0=1002"}));
        // The zero direction still runs all five blurs with (0, 0); for (1, 0.5) the direction is
        // scaled by each length, so the third, 20 input pixels, is 10 half-size texels and gives
        // (10, 5).
        EXPECT_EQ(only(recorder.calls, "setVector(dir_blur_rnd, blurdir"), c.blurdirs);
        // The bright pass sets (240, 255, 0, 255) and the stretch (0, 190, 0, 255).
        EXPECT_EQ(only(recorder.calls, "setVector(levels, levels_inout"),
                  (std::vector<std::string>{vec("levels", "levels_inout", 240.0f, 255.0f, 0.0f, 255.0f),
                                            vec("levels", "levels_inout", 0.0f, 190.0f, 0.0f, 255.0f)}));
        // Two half-size targets ping-pong through the five blurs; the last blur lands in rt2,
        // which the stretch reads as 1002.
        EXPECT_EQ(only(recorder.calls, "temp"),
                  (std::vector<std::string>{"tempRenderTarget(960, 540) = rt2",
                                            "tempRenderTarget(960, 540) = rt3"}));
        // Given back in reverse order.
        EXPECT_EQ(only(recorder.calls, "release"),
                  (std::vector<std::string>{"releaseTempRenderTarget(rt3)", "releaseTempRenderTarget(rt2)"}));
        // The stretch replaces the colour and keeps the input's alpha that the bright pass left in out.
        ASSERT_EQ(recorder.drawStates.size(), 7u);
        EXPECT_EQ(renderStateBits(recorder.drawStates.back()), renderStateBits(keepAlphaOver(callerState())));
    }
}

TEST_F(PostEffectsTest, StreaksOfATargetsOwnTextureTakeTheBrightPassThroughAFullSizeTarget) {
    glow_levels levels = {240.0f, 190.0f, 1.3f};
    const float dir[2] = {1.0f, 0.0f};
    cFakeRenderTarget* target = gfx.makeTarget(1920, 1080);
    PostTarget out = target;
    // With out's own texture as input, out cannot serve as scratch, so the bright pass goes into a
    // full-size temporary rt4, taken after the two half-size ones, and the first blur reads 1004.
    post_streaks(&gfx, out->texture(), out, 1.0f, &levels, dir);
    const std::vector<std::string> passes = passesOf(gfx.calls);
    ASSERT_EQ(passes.size(), 7u);
    EXPECT_EQ(passes[0], "levels rt4 <- tex0=1001");
    EXPECT_EQ(passes[1], "dir_blur_rnd rt2 <- tex0=1004");
    EXPECT_EQ(passes[6], "levels rt1 <- tex0=1002");
    // Only that one temporary is full size.
    EXPECT_EQ(only(gfx.calls, "tempRenderTarget(1920"),
              std::vector<std::string>{"tempRenderTarget(1920, 1080) = rt4"});
    EXPECT_EQ(gfx.outstandingTargets(), 0);
}

TEST_F(PostEffectsTest, StreaksAddPutsTheStreaksOverTheInputWithTheCallersOpacity) {
    glow_levels levels = {64.0f, 190.0f, 1.0f};
    const float dir[2] = {1.0f, 0.0f};
    cFakeRenderTarget* target = gfx.makeTarget(1920, 1080);
    PostTarget out = target;
    // 0.9 is the add's opacity; the levels' third value 1.0 is not checked here.
    post_streaks_add(&gfx, &input, out, 1.0f, &levels, 0.9f, dir);
    // The bright pass uses out as its scratch, the stretch stays at half size, and the add pass reads
    // the half-size streaks over the input.
    EXPECT_EQ(
        passesOf(gfx.calls),
        (std::vector<std::string>{"levels rt1 <- tex0=7", "dir_blur_rnd rt2 <- tex0=1001",
                                  "dir_blur_rnd rt3 <- tex0=1002", "dir_blur_rnd rt2 <- tex0=1003",
                                  "dir_blur_rnd rt3 <- tex0=1002", "dir_blur_rnd rt2 <- tex0=1003",
                                  "levels rt3 <- tex0=1002", "add_comp rt1 <- tex_over=1003 tex_under=7"}));
    // The add pairs the caller's 0.9 with 1.0.
    EXPECT_EQ(only(gfx.calls, "setVector(add_comp"),
              std::vector<std::string>{vec("add_comp", "opasity", 0.9f, 1.0f, 0.0f, 0.0f)});
    // Only the two half-size targets: the bright pass needs no temporary while the input is
    // separate from out.
    EXPECT_EQ(only(gfx.calls, "temp"), (std::vector<std::string>{"tempRenderTarget(960, 540) = rt2",
                                                                 "tempRenderTarget(960, 540) = rt3"}));
    EXPECT_EQ(only(gfx.calls, "release"),
              (std::vector<std::string>{"releaseTempRenderTarget(rt3)", "releaseTempRenderTarget(rt2)"}));
}

TEST_F(PostEffectsTest, StreaksAddOfATargetsOwnTextureTakesTheBrightPassThroughAFullSizeTarget) {
    glow_levels levels = {64.0f, 190.0f, 1.0f};
    const float dir[2] = {1.0f, 0.0f};
    cFakeRenderTarget* target = gfx.makeTarget(1920, 1080);
    PostTarget out = target;
    // As with streaks, the bright pass goes through the full-size rt4, and the add still writes
    // into rt1 from the half-size streaks in rt3.
    post_streaks_add(&gfx, out->texture(), out, 1.0f, &levels, 0.9f, dir);
    const std::vector<std::string> passes = passesOf(gfx.calls);
    ASSERT_EQ(passes.size(), 8u);
    EXPECT_EQ(passes[0], "levels rt4 <- tex0=1001");
    EXPECT_EQ(passes[7], "add_comp rt1 <- tex_over=1003 tex_under=1001");
    EXPECT_EQ(gfx.outstandingTargets(), 0);
}

// Every effect, single or compound: temporaries all back, state pushes balanced, every bind undone
// before the next, no pass reading the target it draws into, every draw under the standard state.
TEST_F(PostEffectsTest, EveryEffectLeavesThePoolAndTheStateAsItFoundThem) {
    static const levels_params kLevels = {0.0f, 255.0f, 1.0f, 0.0f, 255.0f};
    static const glow_levels kGlow = {64.0f, 255.0f, 1.3f};
    static const glow_weights kWeights = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    // Serves as a three-value array for hsl and as the single values vertoffset and circle_blur
    // read.
    static const float kOne[3] = {1.0f, 1.0f, 1.0f};
    static const float kDir[2] = {1.0f, 0.0f};
    struct Row {
        const char* name;
        Effect run;
        // Draws that keep the target's alpha (the streaks' stretch); all others are standard.
        size_t keepAlphaDraws = 0;
    };
    // Only streaks counts a keep-alpha draw, its final stretch; streaks_add ends in an add pass
    // drawn under the standard state.
    const std::vector<Row> rows = {
        {"downsample", [](auto g, auto t, auto& o) { post_downsample(g, t, o); }},
        {"interlace", [](auto g, auto t, auto& o) { post_interlace(g, t, o, true); }},
        {"levels", [](auto g, auto t, auto& o) { post_levels(g, t, o, &kLevels, 1.0f); }},
        {"grain", [](auto g, auto t, auto& o) { post_grain(g, t, o, 1.0f, 1.0f); }},
        {"coloffset", [](auto g, auto t, auto& o) { post_coloffset(g, t, o, 1.0f, 1.0f); }},
        {"vertoffset", [](auto g, auto t, auto& o) { post_vertoffset(g, t, o, kOne, kOne); }},
        {"distnoise", [](auto g, auto t, auto& o) { post_distnoise(g, t, o, 1.0f, 1.0f, 1.0f); }},
        {"barrel", [](auto g, auto t, auto& o) { post_barrel(g, t, o); }},
        {"digiglitch", [](auto g, auto t, auto& o) { post_digiglitch(g, t, o, 1.0f, 1.0f); }},
        {"digiglitch2", [](auto g, auto t, auto& o) { post_digiglitch2(g, t, o, 1.0f, 1.0f); }},
        {"rgb_lut", [](auto g, auto t, auto& o) { post_rgb_lut(g, t, t, o, 1.0f); }},
        {"godrays", [](auto g, auto t, auto& o) { post_godrays(g, t, o, 1.0f, 1.0f); }},
        {"hsl", [](auto g, auto t, auto& o) { post_hsl(g, t, o, kOne); }},
        {"sharpen", [](auto g, auto t, auto& o) { post_sharpen(g, t, o, 1.0f, 1.0f, 1.0f, 1.0f, 1, 1.0f); }},
        {"radialblur", [](auto g, auto t, auto& o) { post_radialblur(g, t, o, 1.0f, 1.0f); }},
        {"circle_blur", [](auto g, auto t, auto& o) { post_circle_blur(g, t, o, kOne); }},
        {"invert", [](auto g, auto t, auto& o) { post_invert(g, t, o); }},
        {"dir_blur_rnd", [](auto g, auto t, auto& o) { post_dir_blur_rnd(g, t, o, 1.0f, 1.0f, 1.0f); }},
        {"dir_blur", [](auto g, auto t, auto& o) { post_dir_blur(g, t, o, 1.0f, 1.0f); }},
        {"dir_blur_rt", [](auto g, auto, auto& o) { post_dir_blur_rt(g, o, 1.0f, 1.0f); }},
        {"fxaa", [](auto g, auto t, auto& o) { post_fxaa(g, t, o, 0.75f); }},
        {"unsharp", [](auto g, auto t, auto& o) { post_unsharp(g, t, o, 1.0f, 1.0f); }},
        {"glow", [](auto g, auto t, auto& o) { post_glow(g, t, o, &kGlow, &kWeights, 1.0f, 2.0f); }},
        {"streaks", [](auto g, auto t, auto& o) { post_streaks(g, t, o, 1.0f, &kGlow, kDir); }, 1},
        {"streaks_add", [](auto g, auto t, auto& o) { post_streaks_add(g, t, o, 1.0f, &kGlow, 0.5f, kDir); }},
        {"dof",
         [](auto g, auto, auto& o) {
             // The output doubles as the input target here; only the bookkeeping is looked at.
             PostTarget in = static_cast<cRecordingGfxContext*>(g)->makeTarget(1920, 1080);
             post_dof(g, in, o, 0.5f, 4.0f);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StateRecordingGfx recorder(1920, 1080);
        recorder.renderState() = callerState();
        // out is rt1 in every row; dof's own input target becomes rt2.
        cFakeRenderTarget* target = recorder.makeTarget(1920, 1080);
        PostTarget out = target;
        row.run(&recorder, &input, out);

        // Every temporary taken has been given back.
        EXPECT_EQ(recorder.outstandingTargets(), 0);
        // Balanced pushes and pops; the next line checks the state they leave.
        EXPECT_EQ(only(recorder.calls, "pushRenderState").size(),
                  only(recorder.calls, "popRenderState").size());
        EXPECT_EQ(renderStateBits(recorder.renderState()), renderStateBits(callerState()));
        // Every effect here, given an input, draws at least once, so an empty list means a row
        // never ran.
        ASSERT_FALSE(recorder.drawStates.empty());
        // Draws equal to keepAlphaOver are counted; any other draw must be the standard state.
        size_t keepAlphaDraws = 0;
        for (const RenderState& state : recorder.drawStates) {
            if (renderStateBits(state) == renderStateBits(keepAlphaOver(callerState()))) {
                ++keepAlphaDraws;
            } else {
                EXPECT_EQ(renderStateBits(state), renderStateBits(standardOver(callerState())));
            }
        }
        EXPECT_EQ(keepAlphaDraws, row.keepAlphaDraws);
        // Holds the currently bound target, empty when none is bound.
        std::string bound;
        for (const std::string& call : recorder.calls) {
            if (call.rfind("bind(", 0) == 0) {
                // A bind while another target is still bound fails here.
                EXPECT_EQ(bound, "") << "bound while " << bound << " still was";
                bound = call.substr(5, call.find(',') - 5);
            } else if (call.rfind("unbind(", 0) == 0) {
                // An unbind must name the target that is bound.
                EXPECT_EQ(call, "unbind(" + bound + ")");
                bound.clear();
            }
        }
        for (const std::string& pass : passesOf(recorder.calls)) {
            const size_t space = pass.find(' ');
            const std::string drawn = pass.substr(space + 1, pass.find(' ', space + 1) - space - 1);
            // A pass drawn into "none" fails here, so every draw must follow a bind.
            ASSERT_EQ(drawn.rfind("rt", 0), 0u) << pass;
            // Target rtN's own texture is named 1000 + N, e.g. rt2 gives "=1002".
            const std::string ownTexture = "=" + std::to_string(1000 + std::stoi(drawn.substr(2)));
            const std::string reads = pass.substr(pass.find("<-"));
            // Appending a space to reads and searching for "=1002 " makes the match exact, so
            // "=1002" cannot hit the prefix of a longer name such as "=10020".
            EXPECT_EQ((reads + " ").find(ownTexture + " "), std::string::npos) << pass;
        }
    }
}

} // namespace
