// What the host offers a scene in init and render: the graphics context, sync values, the music
// time and its spectrum. The declaration order of the virtual operations is the slot order.
#pragma once

#include <cstdint>

class igfxContext;
class iSync;

class iModuleInput {
public:
    virtual igfxContext* getGfx() = 0;                                                          // 0
    virtual iSync* getSync() = 0;                                                               // 1
    virtual int64_t getTimeMs() = 0;                                                            // 2
    virtual float getTimeSeconds() = 0;                                                         // 3
    virtual float getSpectrumBand(int32_t firstBin, int32_t lastBin, float floor, int32_t spectrumSize) = 0; // 4
    virtual void getSpectrum(float* destination, int32_t* spectrumSize, bool windowed) = 0;    // 5
    virtual ~iModuleInput() = default;                                                          // 6
};
