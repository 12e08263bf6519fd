// One frame of the attractor's orbit (166,666 points) with the table sine and cosine beside the same
// loop with the C library's sin and cos: nanoseconds a point for each (the "ns_per_point" counter).
#include "scenes/attractor/cAttractorCalculator_pickover.h"
#include "scenes/attractor/pickoverOrbit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kBatch = 166666;
constexpr float kParameters[4] = {2.24f, 0.43f, -0.65f, -2.43f};

struct LibraryTrig {
    static double sin(double angle) { return static_cast<float>(std::sin(angle)); }
    static double cos(double angle) { return static_cast<float>(std::cos(angle)); }
};

void reportPerPoint(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["ns_per_point"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kBatch, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FrameWithTables(benchmark::State& state) {
    auto calculator = std::make_unique<cAttractorCalculator_pickover>();
    std::vector<float> out(static_cast<size_t>(kBatch) * 3);
    const float* p = kParameters;
    calculator->restart(out.data(), 1, p[0], p[1], p[2], p[3]);
    for (auto _ : state) {
        calculator->compute(out.data(), kBatch, p[0], p[1], p[2], p[3]);
        benchmark::DoNotOptimize(out.data());
    }
    reportPerPoint(state);
}
BENCHMARK(BM_FrameWithTables)->Unit(benchmark::kMillisecond);

void BM_FrameWithLibm(benchmark::State& state) {
    // The calculator's own noise table, read the same way.
    auto calculator = std::make_unique<cAttractorCalculator_pickover>();
    std::vector<double> noise(cAttractorCalculator_pickover::kNoiseEntries);
    for (int32_t i = 0; i < cAttractorCalculator_pickover::kNoiseEntries; ++i) {
        noise[static_cast<size_t>(i)] = calculator->noise(i);
    }
    std::vector<float> out(static_cast<size_t>(kBatch) * 3);
    PickoverOrbit orbit;
    uint32_t cursor = 0;
    const float* p = kParameters;
    for (auto _ : state) {
        pickoverOrbit<LibraryTrig>(orbit, noise.data(), cAttractorCalculator_pickover::kNoiseEntries, &cursor, 5e-4,
                                   out.data(), kBatch, p[0], p[1], p[2], p[3]);
        benchmark::DoNotOptimize(out.data());
    }
    reportPerPoint(state);
}
BENCHMARK(BM_FrameWithLibm)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
