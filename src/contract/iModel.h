// A triangle mesh held in GPU buffers, drawn whole or by parts. The declaration order of the virtual
// operations is the slot order. No virtual destructor: models live until the process ends.
#pragma once

#include "contract/renderRecords.h"

#include <cstdint>

class igfxContext;

class iModel {
public:
    virtual void draw(igfxContext* gfx) = 0;                                               // 0
    virtual void drawParts(igfxContext* gfx, int32_t count, const int32_t* parts) = 0;     // 1
    virtual int32_t partCount() = 0;                                                       // 2
    virtual BoundingBox boundingBox() = 0;                                                 // 3
    virtual void drawPart(igfxContext* gfx, int32_t part) = 0;                             // 4
    virtual void bindBuffers() = 0;                                                        // 5
    virtual void unbindBuffers() = 0;                                                      // 6

protected:
    ~iModel() = default;
};
