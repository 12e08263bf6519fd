// Sync lookups: the per-frame path (a warm track: one hash lookup and one binary search) and the first
// request of a name (store search, file read and parse), with tracks served from memory.
#include "sync/cSyncRocket.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <iostream>
#include <sstream>

namespace {

std::vector<uint8_t> g_file;

struct MemoryFile {
    size_t position = 0;
};

SyncIo memoryIo() {
    SyncIo io;
    io.open = [](const char*, const char*) -> void* { return new MemoryFile; };
    io.read = [](void* destination, size_t size, size_t count, void* handle) -> size_t {
        auto* file = static_cast<MemoryFile*>(handle);
        const size_t items = std::min(count, (g_file.size() - file->position) / size);
        std::memcpy(destination, g_file.data() + file->position, items * size);
        file->position += items * size;
        return items;
    };
    io.close = [](void* handle) -> int {
        delete static_cast<MemoryFile*>(handle);
        return 0;
    };
    return io;
}

// A track of `count` keys every 8 rows, with every interpolation.
void makeTrack(int count) {
    std::vector<SyncKey> keys;
    for (int i = 0; i < count; ++i) {
        keys.push_back(SyncKey{i * 8, static_cast<float>(i % 7), i % 4});
    }
    g_file = serializeTrack(keys);
}

void openQuietly(cSyncRocket* rocket) {
    std::ostringstream discard;
    std::streambuf* previous = std::cout.rdbuf(discard.rdbuf());
    rocket->open("sync/", memoryIo());
    std::cout.rdbuf(previous);
}

void BM_GetValueWarm(benchmark::State& state) {
    makeTrack(static_cast<int>(state.range(0)));
    cSyncRocket rocket(140.0, 8.0);
    openQuietly(&rocket);
    const std::string name = "kaleido3d#fovy";
    rocket.getValue(name, 0);
    int64_t ms = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rocket.getValue(name, ms));
        ms = (ms + 16) % 171000;
    }
}
BENCHMARK(BM_GetValueWarm)->Arg(4)->Arg(64)->Arg(1024);

void BM_GetValueFirstRequest(benchmark::State& state) {
    makeTrack(64);
    const std::string name = "kaleido3d#fovy";
    for (auto _ : state) {
        state.PauseTiming();
        auto rocket = std::make_unique<cSyncRocket>(140.0, 8.0);
        openQuietly(rocket.get());
        state.ResumeTiming();
        benchmark::DoNotOptimize(rocket->getValue(name, 1000));
        state.PauseTiming();
        rocket.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GetValueFirstRequest);

} // namespace

BENCHMARK_MAIN();
