// Reading presented frames back to memory without waiting for each one: two pixel-pack buffers take
// turns, so the read of frame n is collected while frame n + 1 is being drawn. Pixels are BGRA bytes,
// rows bottom-up (as GL and FreeImage keep them), of the whole window: the letterbox bars included.
// GL through the entry-point table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class cFrameReadback {
public:
    cFrameReadback() = default;
    ~cFrameReadback();
    cFrameReadback(const cFrameReadback&) = delete;
    cFrameReadback& operator=(const cFrameReadback&) = delete;

    bool init(int width, int height);
    int width() const { return m_width; }
    int height() const { return m_height; }
    size_t frameBytes() const { return static_cast<size_t>(m_width) * m_height * 4; }

    // Queues the read of the back buffer (the frame just drawn, before it is presented). With both
    // buffers busy, the oldest read must be collected first.
    bool request();
    // Reads waiting to be collected.
    int pending() const { return m_pending; }
    // Copies the oldest queued read into `out` (resized to frameBytes); false when none is queued.
    bool collect(std::vector<uint8_t>* out);

private:
    static constexpr int kBuffers = 2;
    unsigned m_buffers[kBuffers] = {0, 0};
    int m_width = 0;
    int m_height = 0;
    int m_next = 0;    // buffer the next request fills
    int m_pending = 0; // requests not yet collected
};
