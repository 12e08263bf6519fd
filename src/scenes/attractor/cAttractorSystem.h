// The attractor's point stream: 166,666 new points a frame into a ring of 500,000 in one vertex
// buffer. A cycle is three frames (points 0.., 166,666.., 333,332..); the fourth finds no room for a
// whole batch, restarts the orbit and writes from point 0 again, so the last two points are never
// written. Points of the previous cycle stay visible until they are overwritten.
//
// The ring is kept in memory as well: every frame the buffer's storage is orphaned and the whole ring
// copied in, so the driver never waits for the previous frame's draw to finish with the old storage,
// and the buffer still holds exactly what the ring holds. Unwritten points are zero; only the points
// written so far are drawn.
#pragma once

#include "gfx/gl/cVBO.h"
#include "scenes/attractor/cAttractorCalculator_pickover.h"

#include <cstdint>
#include <memory>
#include <vector>

class igfxContext;

class cAttractorSystem {
public:
    static constexpr int32_t kCapacity = 500000;
    static constexpr int32_t kBatch = 166666;

    // Creates the buffer (dynamic-draw usage) and allocates it for the whole ring; makes the
    // calculator, which fills its noise table from this module's random table.
    cAttractorSystem();

    void setParameters(float p0, float p1, float p2, float p3);
    // One frame's batch. When the buffer cannot be mapped the frame's update is skipped with a
    // warning (false); a failed unmap runs the GL error check. Either way the buffer's contents
    // are not drawn until the next update succeeds.
    bool update();
    // Applies the pending render state and draws the points written so far.
    void draw(igfxContext* gfx);

    cAttractorCalculator_pickover& calculator() { return *m_calculator; }
    int32_t writeCursor() const { return m_writeCursor; }
    // Points that have been written at least once (what draw draws); 0 while the buffer is not usable.
    int32_t drawCount() const { return m_bufferUsable ? m_pointsWritten : 0; }
    // The ring as written so far, three floats a point.
    const std::vector<float>& ring() const { return m_ring; }
    const cVBO& buffer() const { return m_buffer; }

private:
    float m_parameters[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    cVBO m_buffer;
    std::unique_ptr<cAttractorCalculator_pickover> m_calculator;
    std::vector<float> m_ring;
    int32_t m_writeCursor = 0;
    int32_t m_pointsWritten = 0;
    bool m_bufferUsable = false;
};
