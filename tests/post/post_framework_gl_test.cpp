// The post framework on a real context (Mesa under Xvfb), with pixels read back: copies replace or
// blend as their state says and hand the caller's state back, a copy into another size stretches,
// overlays touch only their rectangle, and every compositing mode gives its formula's value on flat
// colours. One context serves the whole process, because load flags are per module, not per context.
#include "post/post.h"

#include "contract/iRenderTarget.h"
#include "contract/textureFormat.h"
#include "gfx/gfxContext.h"
#include "host/fileHelpers.h"
#include "host/glWindow.h"
#include "support/glContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Side of the square test window and of its full-window viewport; both the host window settings
// and ensureGlContext are given this size.
constexpr int kWindow = 64;

// Channels are plain ints so that near() can subtract them without wrapping; values read back from
// 8-bit targets lie in 0..255.
struct Rgba {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;
};

std::string text(const Rgba& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// Every channel, alpha included, must be within the tolerance on its own; with tolerance 1 an
// expected 100 accepts 99, 100 or 101.
bool near(const Rgba& actual, const Rgba& expected, int tolerance) {
    return std::abs(actual.r - expected.r) <= tolerance && std::abs(actual.g - expected.g) <= tolerance &&
           std::abs(actual.b - expected.b) <= tolerance && std::abs(actual.a - expected.a) <= tolerance;
}

// Pixels of a target, bottom row first, as GL stores them.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<Rgba> values;

    // Indexes row-major with row 0 at the bottom, so y counts upwards. The caller keeps x below
    // width and y below height.
    const Rgba& at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};

// The default tolerance of one level covers 8-bit rounding on the GPU side.
void expectPixel(const Pixels& pixels, int x, int y, const Rgba& expected, int tolerance = 1) {
    const Rgba& actual = pixels.at(x, y);
    EXPECT_TRUE(near(actual, expected, tolerance))
        << "pixel (" << x << ", " << y << ") is " << text(actual) << ", expected " << text(expected);
}

// Every pixel within tolerance; reports only the first that is not, to keep failures readable.
void expectEveryPixel(const Pixels& pixels, const std::function<Rgba(int, int)>& expected,
                      int tolerance = 1) {
    // Scans rows from the bottom, so the single reported pixel is the lowest, leftmost one that
    // fails.
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            if (!near(pixels.at(x, y), expected(x, y), tolerance)) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << text(pixels.at(x, y))
                              << ", expected " << text(expected(x, y));
                return;
            }
        }
    }
}

// The host's context on the test window, made once per process with the run tree as the current
// folder, where the build copies the shaders and writes the effect pictures.
gfxContext& sharedContext() {
    // The window is built on first use, lives for the whole process and covers the full 64 by 64
    // viewport. Being initialised first, it is ready when the context below calls init with it.
    static GlWindow* window = [] {
        auto* w = new GlWindow;
        w->settings.width = kWindow;
        w->settings.height = kWindow;
        w->settings.viewportX = 0;
        w->settings.viewportY = 0;
        w->settings.viewportWidth = kWindow;
        w->settings.viewportHeight = kWindow;
        return w;
    }();
    static gfxContext* gfx = [] {
        // The folder is changed before the context exists, so every relative path it or the
        // loaders open later resolves against the run tree.
        setCurrentDirectory(FERROLUX_RUN_DIR);
        auto* made = new gfxContext;
        // Standard output is captured only to keep init's messages out of the test log; the
        // captured text is discarded.
        testing::internal::CaptureStdout();
        made->init(window);
        testing::internal::GetCapturedStdout();
        return made;
    }();
    return *gfx;
}

class PostFrameworkGl : public testing::Test {
protected:
    void SetUp() override {
        // Asserted before the shared context is fetched. If it fails, m_gfx stays null and
        // TearDown skips its pop.
        ASSERT_TRUE(ensureGlContext(kWindow, kWindow));
        m_gfx = &sharedContext();
        // A caller's state that draws plainly, so only what an effect sets itself shows.
        m_gfx->pushRenderState();
        // The push just above is undone by TearDown's pop, so each test changes only its own copy
        // and leaves the shared context as it found it. One/zero blending replaces the target
        // instead of adding to it.
        RenderState& s = m_gfx->renderState();
        s.depthWrite = 0;
        s.depthFunction = kDepthAlways;
        s.cullFace = 0;
        s.colorMask = 0xF;
        setBlendFactors(s, kBlendOne, kBlendZero, kBlendOne, kBlendZero);
    }

    void TearDown() override {
        // The null check pairs the pop with the push: no push happened when SetUp stopped early.
        if (m_gfx != nullptr) {
            m_gfx->popRenderState();
        }
    }

    // A texture of the given texels, bottom row first.
    Texture* picture(int width, int height, const std::vector<Rgba>& texels) {
        // Packs four bytes per texel in RGBA order. The vector must hold width times height
        // entries, bottom row first, to match the size passed below.
        std::vector<uint8_t> bytes;
        for (const Rgba& t : texels) {
            bytes.insert(bytes.end(), {static_cast<uint8_t>(t.r), static_cast<uint8_t>(t.g),
                                       static_cast<uint8_t>(t.b), static_cast<uint8_t>(t.a)});
        }
        // Clamp-to-edge keeps filtering at the borders from pulling in texels from the opposite
        // side. The masked test below relies on this.
        return m_gfx->createTexture2D(width, height, kFormatRGBA8, kFormatRGBA8, kWrapClampToEdge,
                                      bytes.data());
    }

    // A uniform 4 by 4 texture samples to the same colour at every coordinate, whatever the
    // filtering, so any pixel of a result can be checked against one value.
    Texture* flat(const Rgba& colour) { return picture(4, 4, std::vector<Rgba>(16, colour)); }

    TempRenderTarget filled(int width, int height, const Rgba& colour) {
        TempRenderTarget target = m_gfx->tempRenderTarget(width, height);
        // Divides by 255 to map levels 0..255 onto the 0..1 range the clear colour takes. The
        // colour is set before the bind that passes 1, and the tests expect the target to hold
        // this colour afterwards.
        m_gfx->setClearColor(colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f);
        target.target->bind(m_gfx, 1);
        target.target->unbind(m_gfx);
        return target;
    }

    // What the bound framebuffer holds over the given size.
    static Pixels boundPixels(int width, int height) {
        Pixels pixels;
        pixels.width = width;
        pixels.height = height;
        // Reads from the origin of the currently bound framebuffer. The bytes arrive four per
        // pixel in RGBA order, bottom row first, which matches Pixels::at.
        const std::vector<uint8_t> bytes = readPixels(0, 0, width, height);
        for (size_t i = 0; i < bytes.size(); i += 4) {
            pixels.values.push_back(Rgba{bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
        }
        return pixels;
    }

    Pixels pixelsOf(iRenderTarget* target) {
        // The target is bound with 0 here, unlike the 1 used by filled, and its size is taken from
        // its texture. It is unbound again before returning, so the caller's binding is as before.
        target->bind(m_gfx, 0);
        Pixels pixels = boundPixels(target->texture()->width, target->texture()->height);
        target->unbind(m_gfx);
        return pixels;
    }

    gfxContext* m_gfx = nullptr;
};

TEST_F(PostFrameworkGl, ProgramsOfTheFrameworkBuildAndTheVignetteLoads) {
    // Loader output is captured so that it can be searched for the error marker. All the loaders
    // run before any name is looked up.
    testing::internal::CaptureStdout();
    post_load_passthrough(m_gfx);
    post_load_passthrough_uvclamp(m_gfx);
    post_load_comp(m_gfx);
    post_load_comp_masked(m_gfx);
    post_load_modulate_rnd(m_gfx);
    post_load_ss_overlay_masked(m_gfx);
    post_load_ss_overlay_textured(m_gfx);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("ERRR"), std::string::npos) << log;
    const char* const names[] = {"passthrough",       "passthrough_uvclamp", "overlay_comp",
                                 "add_comp",          "add_comp_dither",     "add_comp_multalpha",
                                 "screen_comp",       "dodge_comp",          "modulate_comp",
                                 "burn_comp",         "overlay_comp_masked", "modulate_comp_rnd",
                                 "ss_overlay_masked", "ss_overlay_textured"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // A program id of 0 means the name did not resolve to a linked program.
        EXPECT_NE(m_gfx->programs().glProgram(m_gfx->programs().find(name)), 0u);
    }
    // 1024 by 436 is about 2.35 to 1, the same wide aspect that the generated vignette is checked
    // for in the recording tests.
    ASSERT_NE(post_vignette_texture, nullptr);
    EXPECT_EQ(post_vignette_texture->width, 1024);
    EXPECT_EQ(post_vignette_texture->height, 436);
}

TEST_F(PostFrameworkGl, CopyReplacesWherePassthroughBlendsAndTheCallersBlendingComesBack) {
    Texture* source = flat({100, 20, 0, 128});
    TempRenderTarget target = filled(8, 8, {50, 60, 70, 255});
    // The caller now adds with one/one. post_passthrough draws under this state, while post_copy
    // must draw under its own and then restore it.
    setBlendFactors(m_gfx->renderState(), kBlendOne, kBlendOne, kBlendOne, kBlendOne);
    const uint64_t caller = renderStateBits(m_gfx->renderState());

    target.target->bind(m_gfx, 0);
    post_passthrough(m_gfx, source);
    // Adding gives 100+50=150, 20+60=80, 0+70=70, and an alpha of 128+255 that clamps to 255.
    expectEveryPixel(boundPixels(8, 8), [](int, int) { return Rgba{150, 80, 70, 255}; });
    post_copy(m_gfx, source);
    // The copy replaces, so the target holds the source exactly, including its alpha of 128.
    expectEveryPixel(boundPixels(8, 8), [](int, int) { return Rgba{100, 20, 0, 128}; });
    EXPECT_EQ(renderStateBits(m_gfx->renderState()), caller);
    // Adding again shows the caller's blending in force on the GL side too, not only in the record.
    post_passthrough(m_gfx, source);
    // Adds the source to what the copy left: 100+100=200, 20+20=40, 0+0=0, and an alpha of 128+128
    // that clamps to 255.
    expectEveryPixel(boundPixels(8, 8), [](int, int) { return Rgba{200, 40, 0, 255}; });
    target.target->unbind(m_gfx);
}

TEST_F(PostFrameworkGl, BlendedCopiesLayPremultipliedPixelsOverTheBoundTarget) {
    struct Case {
        const char* name;
        std::function<void(igfxContext*, const Texture*)> copy;
    };
    const Case cases[] = {
        {"post_copy_blended", [](igfxContext* gfx, const Texture* tex) { post_copy_blended(gfx, tex); }},
        {"post_passthrough_uvclamp",
         [](igfxContext* gfx, const Texture* tex) { post_passthrough_uvclamp(gfx, tex, 1.0f, 1.0f); }},
    };
    const Rgba under{200, 100, 50, 255};
    const Rgba over{60, 30, 0, 128};
    // over + under * (1 - over alpha) for colour; alpha adds.
    const double keep = 1.0 - over.a / 255.0;
    const Rgba expected{static_cast<int>(std::lround(over.r + under.r * keep)),
                        static_cast<int>(std::lround(over.g + under.g * keep)),
                        static_cast<int>(std::lround(over.b + under.b * keep)), 255};
    Texture* source = flat(over);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh target, so one copy's result never becomes the next case's
        // background.
        TempRenderTarget target = filled(8, 8, under);
        target.target->bind(m_gfx, 0);
        c.copy(m_gfx, source);
        expectEveryPixel(boundPixels(8, 8), [&](int, int) { return expected; });
        target.target->unbind(m_gfx);
    }
}

TEST_F(PostFrameworkGl, CopyToStretchesTheInputOverATargetOfAnotherSize) {
    const Rgba red{255, 0, 0, 255};
    const Rgba green{0, 255, 0, 255};
    const Rgba blue{0, 0, 255, 255};
    const Rgba white{255, 255, 255, 255};
    Texture* corners = picture(2, 2, {red, green, blue, white});
    TempRenderTarget target = filled(40, 20, {90, 90, 90, 0});
    // The viewport is saved before the copy. post_copy_to draws at the target's size and must
    // leave the caller's viewport as it was.
    const std::vector<int32_t> viewportBefore(m_gfx->getViewport(), m_gfx->getViewport() + 4);

    post_copy_to(m_gfx, corners, target.target);

    EXPECT_EQ(std::vector<int32_t>(m_gfx->getViewport(), m_gfx->getViewport() + 4), viewportBefore);
    const Pixels pixels = pixelsOf(target.target);
    // The picture is stored bottom row first: red and green make the bottom row, blue and white
    // the top. The stretch must put each colour in the matching corner pixel of the 40 by 20
    // target.
    expectPixel(pixels, 0, 0, red);
    expectPixel(pixels, 39, 0, green);
    expectPixel(pixels, 0, 19, blue);
    expectPixel(pixels, 39, 19, white);
    // The fill had alpha 0 and the picture is opaque: nothing of the fill is left anywhere.
    const bool covered =
        std::all_of(pixels.values.begin(), pixels.values.end(), [](const Rgba& p) { return p.a == 255; });
    // Alpha is checked because the fill's alpha is 0 and the picture's is 255, so any pixel with
    // alpha 255 must have come from the picture.
    EXPECT_TRUE(covered);
}

TEST_F(PostFrameworkGl, OverlaysChangeOnlyTheLowerLeftQuarterForTheRectangleToTheCentre) {
    const Rgba background{10, 200, 30, 255};
    const Rgba over{240, 120, 60, 255};
    const Texture* greyMask = flat({128, 128, 128, 255});
    struct Case {
        const char* name;
        std::function<void(const Texture*, PostTarget&)> draw;
        Rgba inside;
    };
    // Premultiplied output: colour times coverage, coverage as alpha.
    const Case cases[] = {
        {"textured, opacity 1",
         [&](const Texture* tex, PostTarget& out) {
             // The rectangle from (-1,-1) to (0,0) in normalised device coordinates is the
             // lower-left quarter. On the 32 by 32 target that is x < 16 and y < 16.
             post_ss_overlay_textured(m_gfx, tex, out, -1.0f, -1.0f, 0.0f, 0.0f, 1.0f);
         },
         over},
        {"textured, opacity 0.5",
         [&](const Texture* tex, PostTarget& out) {
             post_ss_overlay_textured(m_gfx, tex, out, -1.0f, -1.0f, 0.0f, 0.0f, 0.5f);
         },
         {120, 60, 30, 128}},
        {"masked by mid grey",
         [&](const Texture* tex, PostTarget& out) {
             post_ss_overlay_masked(m_gfx, tex, greyMask, out, -1.0f, -1.0f, 0.0f, 0.0f, 1.0f);
         },
         {120, 60, 30, 128}},
    };
    Texture* source = flat(over);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempRenderTarget target = filled(32, 32, background);
        c.draw(source, target.target);
        const Pixels pixels = pixelsOf(target.target);
        // The expected colour inside the rectangle carries no trace of the background, so the
        // overlay's output replaces the target there. Outside it, the target must be untouched.
        expectEveryPixel(pixels, [&](int x, int y) { return x < 16 && y < 16 ? c.inside : background; });
    }
}

// One channel of a compositing mode by its textbook formula, in double precision.
double composite(int mode, double o, double overAlpha, double u, double a, double b) {
    // The under layer is first scaled by b and clamped, then mixed moves from it towards the
    // blended value by a. With a = 0.5, the result lies halfway between under and blend.
    const double base = std::clamp(u * b, 0.0, 1.0);
    const auto mixed = [&](double blended) { return base + (blended - base) * a; };
    switch (mode) {
    case comp_overlay:
        // Overlay with o = 204/255 = 0.8 over base 102/255 = 0.4 takes the first branch: 2·0.8·0.4
        // = 0.64, which is level 163.
        return mixed(base < 0.5 ? 2.0 * o * base : 1.0 - 2.0 * (1.0 - o) * (1.0 - base));
    case comp_add:
    case comp_add_dither:
        // The add modes are a plain weighted sum with no clamp here; toLevel clamps, so a sum
        // above 1 still compares as 255.
        return o * a + u * b;
    case comp_add_multalpha:
        // Over alpha also weights the over colour. With alpha 128, over red 204 contributes
        // 204·128/255 ≈ 102 levels.
        return o * overAlpha * a + u * b;
    case comp_screen:
        return mixed(1.0 - (1.0 - o) * (1.0 - base));
    case comp_dodge:
        return mixed(std::min(base / (1.0 - o), 1.0));
    case comp_modulate:
        return mixed(o * base);
    case comp_burn:
        return mixed(std::max(1.0 - (1.0 - base) / o, 0.0));
    default:
        // An unknown mode returns -1, which toLevel clamps to level 0.
        return -1.0;
    }
}

int toLevel(double value) {
    // Clamps to 0..1 before scaling and rounding, so values outside the range still produce a
    // valid level: 0.64 → 163.2 → 163.
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

TEST_F(PostFrameworkGl, EachCompositingModeGivesItsFormulasValueOnFlatColours) {
    struct Case {
        int mode;
        float a;
        float b;
        Rgba over;
        Rgba under;
    };
    // The under colour has channels on both sides of one half, so the overlay shows both branches;
    // dodge and burn reach their clamps in some channels.
    const Rgba over{204, 77, 153, 255};
    // In the dodge case, green is 0.702 / (1 - 0.302) ≈ 1.006, which clamps to 1. In the burn
    // case, blue is 1 - 0.8/0.6 ≈ -0.33, which clamps to 0.
    const Rgba under{102, 179, 51, 255};
    const Case cases[] = {
        {comp_overlay, 1.0f, 1.0f, over, under},
        {comp_overlay, 0.5f, 1.0f, over, under},
        {comp_add, 0.5f, 0.75f, over, under},
        {comp_add, 1.0f, 1.0f, over, {102, 179, 51, 64}},
        {comp_add_dither, 0.5f, 1.0f, over, under},
        {comp_add_multalpha, 1.0f, 1.0f, {204, 77, 153, 128}, under},
        {comp_screen, 1.0f, 1.0f, over, under},
        {comp_screen, 1.0f, 0.5f, over, under},
        {comp_dodge, 1.0f, 1.0f, over, under},
        {comp_dodge, 0.5f, 1.0f, over, under},
        {comp_modulate, 1.0f, 1.0f, over, under},
        {comp_modulate, 0.5f, 1.0f, over, {102, 179, 51, 128}},
        {comp_burn, 1.0f, 1.0f, over, under},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", a " + std::to_string(c.a) + ", b " +
                     std::to_string(c.b) + ", over " + text(c.over) + ", under " + text(c.under));
        // Over alpha only affects add_comp_multalpha; composite ignores it in every other mode.
        const double overAlpha = c.over.a / 255.0;
        auto channel = [&](int o, int u) {
            return toLevel(composite(c.mode, o / 255.0, overAlpha, u / 255.0, c.a, c.b));
        };
        // Every mode keeps the under layer's coverage, weighted like its colour.
        const Rgba expected{channel(c.over.r, c.under.r), channel(c.over.g, c.under.g),
                            channel(c.over.b, c.under.b), toLevel(c.under.a / 255.0 * c.b)};
        // The fill {1, 2, 3, 4} differs from every expected value, so a pixel the draw did not
        // reach would show as a failure.
        TempRenderTarget out = filled(8, 8, {1, 2, 3, 4});
        post_comp(m_gfx, flat(c.over), flat(c.under), out.target, c.mode, c.a, c.b);
        // One step covers 8-bit rounding, and the dither's half step with it.
        expectEveryPixel(
            pixelsOf(out.target), [&](int, int) { return expected; }, 1);
    }
}

TEST_F(PostFrameworkGl, DitherSplitsAHalfStepBetweenTheTwoNeighbouringLevels) {
    // 100 + 0.25 * 2 = 100.5 steps: plain addition gives one level everywhere, the dither both
    // neighbours in equal measure.
    Texture* over = flat({2, 2, 2, 255});
    // Both sums run on fresh black targets. Only the mode differs between them.
    Texture* under = flat({100, 100, 100, 255});
    TempRenderTarget plain = filled(8, 8, {0, 0, 0, 0});
    TempRenderTarget dithered = filled(8, 8, {0, 0, 0, 0});
    post_comp(m_gfx, over, under, plain.target, comp_add, 0.25f, 1.0f);
    post_comp(m_gfx, over, under, dithered.target, comp_add_dither, 0.25f, 1.0f);

    const Pixels flatSum = pixelsOf(plain.target);
    const int level = flatSum.at(0, 0).r;
    // An exact half level may round either way on the GPU, so both neighbours are accepted. The
    // whole target must then hold that one level with no spread.
    EXPECT_TRUE(level == 100 || level == 101) << level;
    expectEveryPixel(
        flatSum,
        [&](int, int) {
            return Rgba{level, level, level, 255};
        },
        0);

    const Pixels pattern = pixelsOf(dithered.target);
    int lower = 0;
    int upper = 0;
    for (const Rgba& p : pattern.values) {
        EXPECT_TRUE(p.r == p.g && p.g == p.b) << text(p) << ": one offset for all channels keeps grey grey";
        lower += p.r == 100 ? 1 : 0;
        upper += p.r == 101 ? 1 : 0;
    }
    // All 64 pixels of the 8 by 8 target must be 100 or 101.
    EXPECT_EQ(lower + upper, 64) << "only the two neighbouring levels";
    EXPECT_GE(lower, 24);
    // At least 24 of each means neither level holds more than 40 of 64, about a half split within
    // 8 pixels.
    EXPECT_GE(upper, 24);
}

TEST_F(PostFrameworkGl, ModesWithoutAProgramLeaveTheTargetAsItWas) {
    const Rgba background{33, 66, 99, 255};
    Texture* over = flat({255, 255, 255, 255});
    Texture* under = flat({128, 128, 128, 255});
    struct Case {
        const char* name;
        std::function<void(igfxContext*, PostTarget&)> call;
    };
    const Case cases[] = {
        {"post_comp mode 8",
         [&](igfxContext* gfx, PostTarget& out) { post_comp(gfx, over, under, out, 8, 1, 1); }},
        {"post_comp mode -1",
         [&](igfxContext* gfx, PostTarget& out) { post_comp(gfx, over, under, out, -1, 1, 1); }},
        {"post_comp_masked mode 2",
         [&](igfxContext* gfx, PostTarget& out) { post_comp_masked(gfx, over, under, over, out, 2, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A program left selected by an earlier effect must not be drawn with instead.
        TempRenderTarget scratch = filled(8, 8, {0, 0, 0, 0});
        // The copy leaves the passthrough program as the last one used. A mode without a program
        // must not draw with it.
        post_copy_to(m_gfx, over, scratch.target);
        TempRenderTarget out = filled(8, 8, background);
        testing::internal::CaptureStderr();
        c.call(m_gfx, out.target);
        const std::string log = testing::internal::GetCapturedStderr();
        // Exactly one newline, and the log begins with the error marker: one error line per call.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_EQ(log.rfind("## ERRR", 0), 0u) << log;
        expectEveryPixel(
            pixelsOf(out.target), [&](int, int) { return background; }, 0);
    }
}

TEST_F(PostFrameworkGl, MaskedOverlayBlendsOnlyWhereTheMaskIsBright) {
    const Rgba over{204, 77, 153, 255};
    const Rgba under{102, 179, 51, 255};
    // White on the left half, black on the right; linear filtering blends only around the middle.
    Texture* mask = picture(2, 1, {{255, 255, 255, 255}, {0, 0, 0, 255}});
    // Mask texel centres are at u = 0.25 and 0.75, and clamp-to-edge holds the ends. Pixel centres
    // of x = 0..7 lie below 0.25 and see pure white; those of x = 24..31 lie above 0.75 and see
    // pure black. The middle sixteen columns fall in the filtered ramp and are not checked.
    TempRenderTarget out = filled(32, 4, {0, 0, 0, 0});
    post_comp_masked(m_gfx, flat(over), flat(under), mask, out.target, comp_overlay, 1.0f);
    auto overlay = [](int o, int u) {
        return toLevel(composite(comp_overlay, o / 255.0, 1.0, u / 255.0, 1.0, 1.0));
    };
    // The full overlay at a = 1 and b = 1, for example red 0.8 over 0.4, gives 163. Alpha stays
    // 255 because both layers are opaque.
    const Rgba blended{overlay(over.r, under.r), overlay(over.g, under.g), overlay(over.b, under.b), 255};
    const Pixels pixels = pixelsOf(out.target);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            expectPixel(pixels, x, y, blended);
            expectPixel(pixels, 31 - x, y, under);
        }
    }
}

TEST_F(PostFrameworkGl, VignetteKeepsTheMiddleAndDarkensTheEdges) {
    Texture* white = flat({255, 255, 255, 255});
    // 94 by 40 is about 2.35 to 1, the vignette's own aspect, so the picture maps onto the frame
    // without distortion.
    TempRenderTarget out = filled(94, 40, {0, 0, 0, 0});
    post_modulate_rnd(m_gfx, white, out.target, 1.0f, 12.5f);
    const Pixels pixels = pixelsOf(out.target);
    EXPECT_GE(pixels.at(47, 20).r, 250);
    for (const auto& corner : {pixels.at(0, 0), pixels.at(93, 0), pixels.at(0, 39), pixels.at(93, 39)}) {
        EXPECT_LE(corner.r, 50) << text(corner);
    }
    // Pixel (0,20) is the middle of the left edge and (47,39) the middle of the top edge. The left
    // edge lies further from the centre across the wide frame, so it must be darker.
    EXPECT_LT(pixels.at(0, 20).r, pixels.at(47, 39).r)
        << "the sides of the wide frame go darker than its top";
    EXPECT_TRUE(
        std::all_of(pixels.values.begin(), pixels.values.end(), [](const Rgba& p) { return p.a == 255; }));

    // At opacity 0 the picture passes unchanged.
    post_modulate_rnd(m_gfx, white, out.target, 0.0f, 12.5f);
    // The target still holds the vignetted result from the first call. An exact white everywhere
    // shows that the second draw replaced it rather than blending with it.
    expectEveryPixel(
        pixelsOf(out.target),
        [](int, int) {
            return Rgba{255, 255, 255, 255};
        },
        0);
}

} // namespace
