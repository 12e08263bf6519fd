// The per-frame render-state path: applying with nothing changed, with one field changed, and a
// push/pop pair. GL is a table of functions that do nothing, so the figures are the engine's own cost.
#include "gfx/gl/cRenderStateTracker.h"

#include "gfx/gl/glTable.h"

#include <benchmark/benchmark.h>

namespace {

void installNullGl() {
    gl.glEnable = [](GLenum) {};
    gl.glDisable = [](GLenum) {};
    gl.glDepthMask = [](GLboolean) {};
    gl.glDepthFunc = [](GLenum) {};
    gl.glPolygonMode = [](GLenum, GLenum) {};
    gl.glCullFace = [](GLenum) {};
    gl.glFrontFace = [](GLenum) {};
    gl.glBlendFuncSeparate = [](GLenum, GLenum, GLenum, GLenum) {};
    gl.glColorMask = [](GLboolean, GLboolean, GLboolean, GLboolean) {};
}

cRenderStateTracker settled() {
    installNullGl();
    cRenderStateTracker tracker;
    tracker.pending().depthWrite = 1;
    tracker.pending().colorMask = 0xF;
    setBlendFactors(tracker.pending(), kBlendOne, kBlendZero, kBlendOne, kBlendZero);
    tracker.forgetApplied();
    tracker.apply();
    return tracker;
}

void BM_ApplyUnchanged(benchmark::State& state) {
    cRenderStateTracker tracker = settled();
    for (auto _ : state) {
        tracker.apply();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ApplyUnchanged);

void BM_ApplyOneFieldChanged(benchmark::State& state) {
    cRenderStateTracker tracker = settled();
    uint8_t mode = 0;
    for (auto _ : state) {
        mode ^= 1;
        tracker.pending().cullFace = mode;
        tracker.apply();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ApplyOneFieldChanged);

void BM_PushPop(benchmark::State& state) {
    cRenderStateTracker tracker = settled();
    for (auto _ : state) {
        tracker.push();
        tracker.pending().depthFunction = kDepthAlways;
        tracker.pop();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PushPop);

} // namespace

BENCHMARK_MAIN();
