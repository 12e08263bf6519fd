// The frames of the show the demo driver draws itself: the loading picture with its progress bar,
// the fade-out, and the per-frame layer list that decides which scenes draw and in which order.
// Presenting and pausing are passed in, so the frames can be drawn into a test's context.
#pragma once

#include "contract/cRenderModuleBase.h"
#include "contract/igfxContext.h"
#include "contract/iModuleInput.h"
#include "contract/showGrid.h"
#include "host/moduleLoader.h"

class cModuleInput;
class iClock;

#include <cstdint>
#include <vector>

struct LayerEntry {
    float value = 0.0f;
    cRenderModuleBase* scene = nullptr;
};

constexpr int kLayerCapacity = 16;

struct FrameHooks {
    void (*present)() = nullptr;     // show the frame
    void (*pause)(unsigned ms) = nullptr;
};

// Fills `layers` with the scenes whose "<name>#layer" track is above 0 at the music time, in load order, at
// most kLayerCapacity (one warning line when more want to draw), sorted by ascending value with ties
// in load order. Returns the count.
int collectLayers(const std::vector<ModuleRecord*>& records, iModuleInput* input, LayerEntry (&layers)[kLayerCapacity]);

// Told before and after each scene draws (a capture times the scenes with it).
class iLayerObserver {
public:
    virtual ~iLayerObserver() = default;
    virtual void beforeScene(cRenderModuleBase* scene) = 0;
    virtual void afterScene(cRenderModuleBase* scene) = 0;
};

// One frame of the show: the layer list, a black clear, then each scene between a push and a pop of
// the pending render state.
void renderLayers(igfxContext* gfx, iModuleInput* input, const std::vector<ModuleRecord*>& records,
                  iLayerObserver* observer = nullptr);

// A whole frame at one time: reads the clock once and gives that time to the module input for the
// frame, advances the frame counter (wrapping to 0 after the largest int32), then renderLayers.
// Returns the frame's time.
int64_t renderFrame(igfxContext* gfx, cModuleInput* input, iClock* clock, const std::vector<ModuleRecord*>& records,
                    iLayerObserver* observer = nullptr);

// The loading picture and a progress bar moving from `from` to `to` over 16 presented frames.
void drawLoadingScreen(igfxContext* gfx, float from, float to, const FrameHooks& hooks);

// The loading picture fading to black over 30 presented frames.
void fadeOutLoadingScreen(igfxContext* gfx, Texture* picture, const FrameHooks& hooks);

// The show ends at the first music position above the end mark.
constexpr bool pastEndOfShow(int32_t musicMs) { return musicMs > showGrid::kEndOfShowMs; }

// The progress the bar shows after loading scene `index` of `count` records: from (index - 1) / count
// (0 for the first) to index / count, so the bar lags one step and the last step runs to 1.
struct LoadingStep {
    float from = 0.0f;
    float to = 0.0f;
};
LoadingStep loadingStepAfter(size_t index, size_t count);
// The step after the last scene: from (count - 1) / count to 1 (from 0 when there are no records).
LoadingStep finalLoadingStep(size_t count);

constexpr const char* kLoadingPicture = "data/textures/loadscreen.jpg";
constexpr const char* kUnlitProgram = "unlit";
constexpr const char* kLayerSuffix = "#layer";
