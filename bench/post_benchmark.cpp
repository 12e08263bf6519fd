// The effect catalogue at the HD render size (1280x544) on a real GL context (Mesa under Xvfb), each
// effect beside a plain copy pass. Every iteration draws one copy and then the effect, each finished
// with glFinish and timed on its own; the reported time is the effect's wall time. The counter
// "x_copy" compares the work: the processor time of the whole process (the rasteriser's threads
// included) of the effect's cheapest iteration over the cheapest copy of the same run. On a shared
// machine wall times swing with the other load; processor time far less.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/hd/bench/post_benchmark --benchmark_repetitions=3
//
// With --png=DIR it instead draws each effect once and writes DIR/<effect>.png (and input.png), to
// compare the pictures of two builds.
//
// On a loaded machine compare the x_copy ratios, not the raw times.
#include "post/post.h"

#include "contract/textureFormat.h"
#include "gfx/gfxContext.h"
#include "host/fileHelpers.h"
#include "host/glWindow.h"
#include "support/glContext.h"
#include "support/hdWindow.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kW = 1280;
constexpr int kH = 544;

struct Bench {
    GlWindow window;
    gfxContext gfx;
    Texture* frame = nullptr;
    Texture* lut = nullptr;
    Texture* sceneColour = nullptr;
    // A target with depth, holding the frame, for the depth of field.
    PostTarget scene = nullptr;
};
Bench* g_bench = nullptr;

// A frame like a rendered scene: a dim gradient, hard-edged (aliased) shapes at several angles, fine
// stripes, soft noise and a few saturated highlights for the bright passes to find.
std::vector<uint8_t> sceneFrame() {
    std::vector<uint8_t> bytes(static_cast<size_t>(kW) * kH * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const float noise = static_cast<float>(seed >> 24) / 255.0f * 12.0f;
            float r = 20.0f + 40.0f * static_cast<float>(y) / kH + noise;
            float g = 25.0f + 30.0f * static_cast<float>(x) / kW + noise;
            float b = 50.0f + 60.0f * static_cast<float>(y) / kH + noise;
            // Slanted bars.
            if (((x + y / 3) / 40) % 4 == 0) {
                r += 90.0f;
                g += 70.0f;
            }
            if (((x * 2 - y) / 64) % 5 == 0 && y > kH / 3) {
                b += 120.0f;
            }
            // A disc and its highlights.
            const float dx = static_cast<float>(x - 860);
            const float dy = static_cast<float>(y - 300);
            if (dx * dx + dy * dy < 140.0f * 140.0f) {
                r = 200.0f;
                g = 120.0f;
                b = 60.0f;
            }
            for (const int c : {200, 420, 640, 1000, 1180}) {
                const float hx = static_cast<float>(x - c);
                const float hy = static_cast<float>(y - (c * 7) % kH);
                if (hx * hx + hy * hy < 36.0f) {
                    r = g = b = 255.0f;
                }
            }
            uint8_t* p = &bytes[(static_cast<size_t>(y) * kW + x) * 4];
            p[0] = static_cast<uint8_t>(std::fmin(r, 255.0f));
            p[1] = static_cast<uint8_t>(std::fmin(g, 255.0f));
            p[2] = static_cast<uint8_t>(std::fmin(b, 255.0f));
            p[3] = 255;
        }
    }
    return bytes;
}

bool setUp() {
    if (!ensureGlContext(1280, 720)) {
        return false;
    }
    setCurrentDirectory(FERROLUX_RUN_DIR);
    g_bench = new Bench();
    setHdWindow(g_bench->window);
    g_bench->gfx.init(&g_bench->window);
    post_load_all(&g_bench->gfx);
    const std::vector<uint8_t> frame = sceneFrame();
    g_bench->frame =
        g_bench->gfx.createTexture2D(kW, kH, kFormatRGBA8, kFormatRGBA8, kWrapClampToEdge, frame.data());
    std::vector<uint8_t> ramp(256 * 4);
    for (int i = 0; i < 256; ++i) {
        ramp[i * 4] = static_cast<uint8_t>(255 - i);
        ramp[i * 4 + 1] = static_cast<uint8_t>(i);
        ramp[i * 4 + 2] = static_cast<uint8_t>(i / 2);
        ramp[i * 4 + 3] = 255;
    }
    g_bench->lut =
        g_bench->gfx.createTexture2D(256, 1, kFormatRGBA8, kFormatRGBA8, kWrapClampToEdge, ramp.data());
    g_bench->sceneColour =
        g_bench->gfx.createTexture2D(kW, kH, kFormatRGBA8, kFormatRGBA8, kWrapClampToEdge, frame.data());
    g_bench->scene = g_bench->gfx.createRenderTarget(g_bench->sceneColour, true);
    return g_bench->frame != nullptr && g_bench->scene != nullptr;
}

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Cost {
    double wall = 0.0;
    double processor = 0.0;
};

Cost finished(const std::function<void()>& draw) {
    const auto start = std::chrono::steady_clock::now();
    const double startProcessor = processSeconds();
    draw();
    gl.glFinish();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            processSeconds() - startProcessor};
}

using Effect = std::function<void(igfxContext*, const Texture*, PostTarget&)>;

void runEffect(benchmark::State& state, const Effect& effect) {
    if (g_bench == nullptr) {
        state.SkipWithError("no GL context");
        return;
    }
    igfxContext* gfx = &g_bench->gfx;
    TempRenderTarget out = gfx->tempRenderTarget(kW, kH);
    // Warm-up: first use compiles shader variants in the driver.
    effect(gfx, g_bench->frame, out.target);
    post_copy_to(gfx, g_bench->frame, out.target);
    gl.glFinish();
    double cheapestCopy = 1e9;
    double cheapestEffect = 1e9;
    for (auto _ : state) {
        cheapestCopy = std::min(cheapestCopy,
                                finished([&] { post_copy_to(gfx, g_bench->frame, out.target); }).processor);
        const Cost cost = finished([&] { effect(gfx, g_bench->frame, out.target); });
        cheapestEffect = std::min(cheapestEffect, cost.processor);
        state.SetIterationTime(cost.wall);
    }
    gfx->releaseTempRenderTarget(out);
    state.counters["x_copy"] = cheapestEffect / cheapestCopy;
    state.counters["copy_cpu_ms"] = cheapestCopy * 1e3;
}

const levels_params kLevels = {10.0f, 240.0f, 1.2f, 0.0f, 255.0f};
const glow_levels kGlowLevels = {64.0f, 255.0f, 1.3f};
const glow_weights kGlowWeights = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
const glow_levels kStreakLevels = {64.0f, 190.0f, 1.0f};
const float kStreakDir[2] = {1.0f, 0.0f};
const float kHsl[3] = {0.1f, 0.2f, 0.05f};
const float kRadius[1] = {4.0f};
const float kParm[1] = {0.1f};
const float kScale[1] = {1.0f};

struct Entry {
    const char* name;
    Effect effect;
};

// The catalogue, in the order of its documentation, with parameters like the scenes'.
const std::vector<Entry>& catalogue() {
    static const std::vector<Entry> entries = {
        {"copy", [](auto g, auto t, auto& o) { post_copy_to(g, t, o); }},
        {"downsample", [](auto g, auto t, auto& o) { post_downsample(g, t, o); }},
        {"interlace", [](auto g, auto t, auto& o) { post_interlace(g, t, o, true); }},
        {"levels", [](auto g, auto t, auto& o) { post_levels(g, t, o, &kLevels, 1.0f); }},
        {"grain", [](auto g, auto t, auto& o) { post_grain(g, t, o, 0.5f, 1.0f); }},
        {"coloffset", [](auto g, auto t, auto& o) { post_coloffset(g, t, o, 5.0f, 2.0f); }},
        {"dof", [](auto g, auto, auto& o) { post_dof(g, g_bench->scene, o, 0.5f, 6.0f); }},
        {"vertoffset", [](auto g, auto t, auto& o) { post_vertoffset(g, t, o, kParm, kScale); }},
        {"distnoise", [](auto g, auto t, auto& o) { post_distnoise(g, t, o, 1.0f, 3.0f, 2.0f); }},
        {"barrel", [](auto g, auto t, auto& o) { post_barrel(g, t, o); }},
        {"digiglitch", [](auto g, auto t, auto& o) { post_digiglitch(g, t, o, 0.5f, 2.0f); }},
        {"digiglitch2", [](auto g, auto t, auto& o) { post_digiglitch2(g, t, o, 1.0f, 0.5f); }},
        {"rgb_lut", [](auto g, auto t, auto& o) { post_rgb_lut(g, t, g_bench->lut, o, 0.5f); }},
        {"godrays", [](auto g, auto t, auto& o) { post_godrays(g, t, o, 1.0f, 0.5f); }},
        {"hsl", [](auto g, auto t, auto& o) { post_hsl(g, t, o, kHsl); }},
        {"sharpen_mono",
         [](auto g, auto t, auto& o) { post_sharpen(g, t, o, 1.0f, 0.0125f, 0.8f, 1.0f, 0, 0.0f); }},
        {"sharpen_rgb",
         [](auto g, auto t, auto& o) { post_sharpen(g, t, o, 0.2f, 0.0f, 1.0f, 1.0f, 1, 0.0f); }},
        {"radialblur", [](auto g, auto t, auto& o) { post_radialblur(g, t, o, 1.0f, 0.5f); }},
        {"circle_blur", [](auto g, auto t, auto& o) { post_circle_blur(g, t, o, kRadius); }},
        {"invert", [](auto g, auto t, auto& o) { post_invert(g, t, o); }},
        {"dir_blur_rnd", [](auto g, auto t, auto& o) { post_dir_blur_rnd(g, t, o, 20.0f, 0.0f, 1.0f); }},
        {"dir_blur", [](auto g, auto t, auto& o) { post_dir_blur(g, t, o, 1.0f, 1.0f); }},
        {"fxaa", [](auto g, auto t, auto& o) { post_fxaa(g, t, o, 0.75f); }},
        {"unsharp", [](auto g, auto t, auto& o) { post_unsharp(g, t, o, 0.5f, 1.0f); }},
        {"glow",
         [](auto g, auto t, auto& o) { post_glow(g, t, o, &kGlowLevels, &kGlowWeights, 1.0f, 0.25f); }},
        {"streaks", [](auto g, auto t, auto& o) { post_streaks(g, t, o, 1.0f, &kStreakLevels, kStreakDir); }},
        {"streaks_add",
         [](auto g, auto t, auto& o) { post_streaks_add(g, t, o, 1.0f, &kStreakLevels, 0.9f, kStreakDir); }},
    };
    return entries;
}

bool writePng(iRenderTarget* target, const std::string& path) {
    const Texture* texture = target->texture();
    target->bind(&g_bench->gfx, 0);
    const std::vector<uint8_t> rgba = readPixels(0, 0, texture->width, texture->height);
    target->unbind(&g_bench->gfx);
    FIBITMAP* bitmap = FreeImage_Allocate(texture->width, texture->height, 32);
    for (int y = 0; y < texture->height; ++y) {
        BYTE* row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < texture->width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(y) * texture->width + x) * 4];
            row[x * 4 + FI_RGBA_RED] = p[0];
            row[x * 4 + FI_RGBA_GREEN] = p[1];
            row[x * 4 + FI_RGBA_BLUE] = p[2];
            row[x * 4 + FI_RGBA_ALPHA] = p[3];
        }
    }
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT) != 0;
    FreeImage_Unload(bitmap);
    if (!saved) {
        std::fprintf(stderr, "post_benchmark: cannot write %s\n", path.c_str());
    }
    return saved;
}

int writePictures(const std::string& dir) {
    igfxContext* gfx = &g_bench->gfx;
    TempRenderTarget out = gfx->tempRenderTarget(kW, kH);
    bool ok = writePng(g_bench->scene, dir + "/input.png");
    for (const Entry& entry : catalogue()) {
        post_copy_to(gfx, g_bench->frame, out.target);
        entry.effect(gfx, g_bench->frame, out.target);
        ok = writePng(out.target, dir + "/" + entry.name + ".png") && ok;
    }
    gfx->releaseTempRenderTarget(out);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string pngDir;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--png=", 6) == 0) {
            pngDir = argv[i] + 6;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (!setUp()) {
        std::fprintf(stderr, "post_benchmark: no GL context (run it under xvfb-run)\n");
        return 1;
    }
    if (!pngDir.empty()) {
        return writePictures(pngDir);
    }
    for (const Entry& entry : catalogue()) {
        const Effect effect = entry.effect;
        benchmark::RegisterBenchmark(entry.name,
                                     [effect](benchmark::State& state) { runEffect(state, effect); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
