// Limiter gain computer. For each frame the gain that would bring it to the ceiling is found; a
// running minimum over the look-ahead window holds that gain for the window, a one-pole release lets
// it recover, and a moving average over the same window turns the steps into ramps. The averaged
// gain at a peak's frame can only be lower than the gain the peak needs, because every value
// averaged there is a minimum over a window containing the peak.
#include "limiter.h"

#include <algorithm>
#include <cmath>
#include <deque>

float softClip(float x, float knee, float limit) {
    const float magnitude = std::fabs(x);
    if (magnitude <= knee || limit <= knee) {
        return x;
    }
    const float room = limit - knee;
    return std::copysign(knee + room * std::tanh((magnitude - knee) / room), x);
}

LimiterReport limitPeaks(std::vector<float>* interleaved, int channels, const LimiterSettings& settings) {
    LimiterReport report;
    if (channels < 1 || interleaved->empty()) {
        return report;
    }
    const size_t frames = interleaved->size() / static_cast<size_t>(channels);
    const size_t window = static_cast<size_t>(std::max(settings.lookahead, 1));
    const float ceiling = std::max(settings.ceiling, 1.0e-6f);
    const float release = std::exp(-1.0f / (std::max(settings.releaseSeconds, 1.0e-4f) * settings.rate));

    // Needed gain per frame, held as the minimum over the trailing window, then released slowly. The
    // frames after the end need no reduction but still see the window's last peaks.
    const size_t padded = frames + window - 1;
    std::vector<float> needed(padded, 1.0f);
    std::vector<float> held(padded, 1.0f);
    std::deque<size_t> minima; // frames that may still be the window's minimum, in ascending gain
    float released = 1.0f;
    for (size_t f = 0; f < padded; ++f) {
        if (f < frames) {
            float peak = 0.0f;
            for (int c = 0; c < channels; ++c) {
                peak = std::max(peak, std::fabs((*interleaved)[f * channels + c]));
            }
            report.inputPeak = std::max(report.inputPeak, peak);
            needed[f] = peak > ceiling ? ceiling / peak : 1.0f;
        }
        while (!minima.empty() && needed[minima.back()] >= needed[f]) {
            minima.pop_back();
        }
        minima.push_back(f);
        if (minima.front() + window <= f) {
            minima.pop_front();
        }
        const float target = needed[minima.front()];
        released = target <= released ? target : target + (released - target) * release;
        held[f] = released;
    }

    // Moving average over the window; frame p gets the average of held[p ... p + window - 1].
    double sum = 0.0;
    for (size_t f = 0; f < padded; ++f) {
        sum += held[f];
        if (f >= window) {
            sum -= held[f - window];
        }
        if (f + 1 < window) {
            continue;
        }
        const size_t target = f + 1 - window;
        const float gain = static_cast<float>(sum / static_cast<double>(window));
        report.maxReduction = std::min(report.maxReduction, gain);
        for (int c = 0; c < channels; ++c) {
            float& sample = (*interleaved)[target * channels + c];
            // The running sum can sit a rounding error above the exact average; the clamp absorbs that.
            sample = std::clamp(sample * gain, -ceiling, ceiling);
        }
    }
    return report;
}
