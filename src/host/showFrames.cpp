// Loading screen, fade-out and the layer list.
#include "host/showFrames.h"

#include "contract/cModuleInput.h"
#include "contract/iSync.h"
#include "contract/textureFormat.h"
#include "host/frameClock.h"
#include "post/post_common.h"
#include "post/post_copy.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <string>

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
constexpr int kBarSteps = 16;
constexpr int kFadeFrames = 30;
constexpr unsigned kStepPauseMs = 10;

bool g_unlitLoaded = false;

void loadUnlit(igfxContext* gfx) {
    if (!g_unlitLoaded) {
        gfx->loadProgram(kUnlitProgram, "data/shaders/unlit.vert", "data/shaders/unlit.frag");
        g_unlitLoaded = true;
    }
}

} // namespace

LoadingStep loadingStepAfter(size_t index, size_t count) {
    const auto n = static_cast<float>(count);
    const auto i = static_cast<float>(index);
    return LoadingStep{std::max(i - 1.0f, 0.0f) / n, i / n};
}

LoadingStep finalLoadingStep(size_t count) {
    // With no plug-ins there are no steps to show: the bar simply fills.
    const auto n = static_cast<float>(count);
    return LoadingStep{count > 0 ? (n - 1.0f) / n : 0.0f, 1.0f};
}

int collectLayers(const std::vector<ModuleRecord*>& records, iModuleInput* input, LayerEntry (&layers)[kLayerCapacity]) {
    for (LayerEntry& entry : layers) {
        entry = LayerEntry{};
    }
    int count = 0;
    bool overflow = false;
    iSync* sync = input->getSync();
    for (const ModuleRecord* record : records) {
        if (record->scene == nullptr) {
            continue;
        }
        const int64_t now = input->getTimeMs();
        const float value = sync->getValue(std::string(record->scene->name()) + kLayerSuffix, now);
        if (value > 0.0f) {
            // More scenes than the list holds: the first by load order draw, the rest wait.
            if (count == kLayerCapacity) {
                overflow = true;
                continue;
            }
            layers[count++] = LayerEntry{value, record->scene};
        }
    }
    if (overflow) {
        std::cerr << "## WARN: more than " << kLayerCapacity << " scenes on screen; drawing the first "
                  << kLayerCapacity << " by load order" << std::endl;
    }
    // Insertion sort: stable, so equal values keep load order.
    for (int i = 1; i < count; ++i) {
        const LayerEntry entry = layers[i];
        int j = i - 1;
        while (j >= 0 && layers[j].value > entry.value) {
            layers[j + 1] = layers[j];
            --j;
        }
        layers[j + 1] = entry;
    }
    return count;
}

void renderLayers(igfxContext* gfx, iModuleInput* input, const std::vector<ModuleRecord*>& records,
                  iLayerObserver* observer) {
    LayerEntry layers[kLayerCapacity];
    const int count = collectLayers(records, input, layers);
    gfx->setClearDepth(1.0f);
    gfx->setClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gfx->clear(kClearColourDepth);
    for (int i = 0; i < count; ++i) {
        if (observer != nullptr) {
            observer->beforeScene(layers[i].scene);
        }
        gfx->pushRenderState();
        layers[i].scene->render(input);
        gfx->popRenderState();
        if (observer != nullptr) {
            observer->afterScene(layers[i].scene);
        }
    }
}

int64_t renderFrame(igfxContext* gfx, cModuleInput* input, iClock* clock, const std::vector<ModuleRecord*>& records,
                    iLayerObserver* observer) {
    const int64_t now = clock->nowMs();
    input->beginFrame(now);
    gfx->frameCounter = gfx->frameCounter == std::numeric_limits<int32_t>::max() ? 0 : gfx->frameCounter + 1;
    renderLayers(gfx, input, records, observer);
    return now;
}

void drawLoadingScreen(igfxContext* gfx, float from, float to, const FrameHooks& hooks) {
    loadUnlit(gfx);
    gfx->pushRenderState();
    post_set_state(gfx);
    const Texture* picture = gfx->loadTexture(kLoadingPicture, kNoMipmaps, kWrapClampToEdge, kUncompressed, kDimensionsOfPicture);
    gfx->clear(kClearColourDepth);
    post_copy(gfx, picture);
    gfx->useProgramByName(kUnlitProgram);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    gfx->setVector(kUnlitProgram, "color", white);
    gfx->setMatrix(kUnlitProgram, "mvp", kIdentity);
    for (int step = 0; step < kBarSteps; ++step) {
        const float t = static_cast<float>(step) / kBarSteps;
        const float p = (1.0f - t) * from + t * to;
        const float x0 = -1.0f;
        const float y0 = 1.0f / 360.0f;
        const float x1 = 2.0f * p - 1.0f;
        const float y1 = -1.0f / 360.0f;
        const float one = 1.0f;
        gfx->drawQuad(x0, y0, x1, y1, one, one);
        if (hooks.present != nullptr) {
            hooks.present();
        }
        if (hooks.pause != nullptr) {
            hooks.pause(kStepPauseMs);
        }
    }
    gfx->popRenderState();
}

void fadeOutLoadingScreen(igfxContext* gfx, Texture* picture, const FrameHooks& hooks) {
    loadUnlit(gfx);
    gfx->pushRenderState();
    for (int k = 0; k < kFadeFrames; ++k) {
        gfx->clear(kClearColourDepth);
        post_copy(gfx, picture);
        post_set_state(gfx);
        // Colour factors ZERO and ONE_MINUS_SRC_ALPHA, alpha ONE and ONE: the picture darkens by alpha.
        setBlendWord(gfx->renderState(), 0x1150);
        gfx->useProgramByName(kUnlitProgram);
        gfx->setMatrix(kUnlitProgram, "mvp", kIdentity);
        const float a = static_cast<float>(k) / kFadeFrames;
        const float colour[4] = {a, a, a, a};
        gfx->setVector(kUnlitProgram, "color", colour);
        const float low = -1.0f;
        const float high = 1.0f;
        gfx->drawQuad(low, low, high, high, high, high);
        if (hooks.present != nullptr) {
            hooks.present();
        }
        if (hooks.pause != nullptr) {
            hooks.pause(kStepPauseMs);
        }
    }
    gfx->popRenderState();
}
