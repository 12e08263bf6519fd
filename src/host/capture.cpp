// The capture loop: fixed frame times with warm-up, read-back, the writer thread, progress and timing.
#include "host/capture.h"

#include "contract/cModuleInput.h"
#include "contract/cRenderModuleBase.h"
#include "gfx/gfxContext.h"
#include "gfx/gl/glTable.h"
#include "host/captureSinks.h"
#include "host/demoDriver.h"
#include "host/frameClock.h"
#include "host/cFrameReadback.h"
#include "host/glWindow.h"
#include "host/showFrames.h"
#include "host/windowConfig.h"
#include "platform/childProcess.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Wall-clock milliseconds from start to now, as a fraction.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Count, sum and maximum of a series of millisecond samples; the mean is derived when printed.
struct Timing {
    int64_t frames = 0;
    double totalMs = 0.0;
    double maxMs = 0.0;
    void add(double ms) {
        ++frames;
        totalMs += ms;
        maxMs = std::max(maxMs, ms);
    }
};

// Times each scene's render, finishing the GL work before and after it so the time is the scene's own.
class cSceneTimer final : public iLayerObserver {
public:
    // Finishing first keeps GL work queued before the scene out of the scene's time.
    void beforeScene(cRenderModuleBase* /*scene*/) override {
        gl.glFinish();
        m_start = Clock::now();
    }
    void afterScene(cRenderModuleBase* scene) override {
        gl.glFinish();
        const double ms = msSince(m_start);
        m_frameScenesMs += ms;
        // operator[] makes an empty Timing the first time a scene name is seen.
        Timing& timing = m_scenes[scene->name()];
        timing.add(ms);
        // The map sorts by name, so this list keeps the order in which scenes first ran, for the
        // table.
        if (std::find(m_order.begin(), m_order.end(), scene->name()) == m_order.end()) {
            m_order.emplace_back(scene->name());
        }
    }
    // Scene time within the current frame, then reset for the next.
    double takeFrameScenesMs() {
        const double ms = m_frameScenesMs;
        m_frameScenesMs = 0.0;
        return ms;
    }
    const std::vector<std::string>& order() const { return m_order; }
    // Uses operator[], so asking for an unseen name adds an empty entry; this is why the method is
    // not const.
    const Timing& timing(const std::string& name) { return m_scenes[name]; }

private:
    Clock::time_point m_start;
    double m_frameScenesMs = 0.0;
    std::map<std::string, Timing> m_scenes;
    std::vector<std::string> m_order;
};

// Hands frames to the sink on a thread of its own, so encoding overlaps the drawing of the next frames.
class cFrameWriter {
public:
    // m_thread is declared last, so the members run() uses are constructed before the thread
    // starts.
    explicit cFrameWriter(iFrameSink* sink) : m_sink(sink), m_thread([this] { run(); }) {}
    // The destructor joins the thread through stop, so it must not outlive the sink it writes to.
    ~cFrameWriter() { stop(); }

    // Blocks while the queue is full; false once the sink has failed.
    bool push(int64_t ms, std::vector<uint8_t>&& pixels, int width, int height) {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Allows at most 3 frames waiting for the writer, which bounds both memory and how far
        // drawing gets ahead of encoding.
        m_changed.wait(lock, [this] { return m_queue.size() < kQueueLength || m_failed; });
        if (m_failed) {
            return false;
        }
        // The pixels are moved in, so the caller's vector is left without its data.
        m_queue.push_back(Item{ms, std::move(pixels), width, height});
        m_changed.notify_all();
        return true;
    }

    // Waits for every queued frame to be written; false when any failed.
    bool stop() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // m_stopping is set under the lock, so the writer cannot check it and then start
            // waiting after the notification has gone.
            m_stopping = true;
            m_changed.notify_all();
        }
        if (m_thread.joinable()) {
            m_thread.join();
        }
        // Read after the join, so the writer thread's last update is visible.
        return !m_failed;
    }

    const Timing& timing() const { return m_timing; }

private:
    // Longest queue push accepts before blocking.
    static constexpr size_t kQueueLength = 3;
    struct Item {
        int64_t ms = 0;
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
    };

    void run() {
        for (;;) {
            Item item;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_changed.wait(lock, [this] { return !m_queue.empty() || m_stopping; });
                // Returns only when the queue is empty, so frames pushed before stop are still
                // written.
                if (m_queue.empty()) {
                    return;
                }
                item = std::move(m_queue.front());
                m_queue.pop_front();
                // Wakes a push waiting for room.
                m_changed.notify_all();
            }
            const Clock::time_point start = Clock::now();
            // The sink runs outside the lock, so push can queue the next frame while this one is
            // being encoded.
            const bool ok = m_failed ? false : m_sink->frame(item.ms, item.pixels.data(), item.width, item.height);
            // Added on the writer thread only; timing() is read after stop has joined it.
            m_timing.add(msSince(start));
            if (!ok) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_failed = true;
                // Dropping the queue and notifying wakes a blocked push, which then returns false.
                m_queue.clear();
                m_changed.notify_all();
            }
        }
    }

    iFrameSink* m_sink;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Item> m_queue;
    bool m_stopping = false;
    bool m_failed = false;
    Timing m_timing;
    std::thread m_thread;
};

// A frame to draw at music time ms; keep is false for warm-up frames, which are drawn but never
// read back.
struct PlannedFrame {
    int64_t ms = 0;
    bool keep = false;
};

// Unkept frames at the capture's rate over the warm-up window before `t`.
void addWarmUp(std::vector<PlannedFrame>* plan, int64_t t, int64_t warmUpMs, int fps) {
    // Nothing to warm up when warm-up is off or t is at the very start of the show.
    if (warmUpMs <= 0 || t <= 0) {
        return;
    }
    // Warm-up starts at max(0, t - warmUpMs). For t 5000, 200 ms and 30 fps it plans unkept frames
    // at 4800, 4833, …, 4966 and stops at the first time that reaches 5000.
    const int64_t start = std::max<int64_t>(0, t - warmUpMs);
    for (int64_t n = 0;; ++n) {
        const int64_t ms = captureFrameTimeMs(start, fps, n);
        if (ms >= t) {
            break;
        }
        plan->push_back(PlannedFrame{ms, false});
    }
}

std::vector<PlannedFrame> planFrames(const CaptureOptions& options) {
    std::vector<PlannedFrame> plan;
    const std::vector<int64_t> kept = captureTimes(options);
    // Contact-sheet times and --at moments lie apart, so each gets its own warm-up. A continuous
    // range is warmed up once, before its first frame. For --at 1000,5000 the plan is unkept
    // 800…966, kept 1000, unkept 4800…4966, kept 5000.
    const bool eachWarmedUp = options.mode == CaptureMode::ContactSheet || !options.atMs.empty();
    if (!eachWarmedUp && !kept.empty()) {
        addWarmUp(&plan, kept.front(), options.warmUpMs, options.fps);
    }
    for (const int64_t t : kept) {
        if (eachWarmedUp) {
            addWarmUp(&plan, t, options.warmUpMs, options.fps);
        }
        plan.push_back(PlannedFrame{t, true});
    }
    return plan;
}

std::string minutesSeconds(double seconds) {
    // Rounds to the nearest second: 89.6 s becomes 90, printed as "1m30s".
    const auto s = static_cast<long long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof(text), "%lldm%02llds", s / 60, s % 60);
    return text;
}

void printRow(FILE* terminal, const std::string& name, const Timing& timing) {
    // A series with no frames prints a mean of 0 instead of dividing by zero.
    const double mean = timing.frames > 0 ? timing.totalMs / static_cast<double>(timing.frames) : 0.0;
    std::fprintf(terminal, "  %-28s %8lld %10.2f %10.2f\n", name.c_str(), static_cast<long long>(timing.frames), mean,
                 timing.maxMs);
}

} // namespace

bool prepareCaptureOutput(const CaptureOptions& options, FILE* terminal) {
    const fs::path output(options.output);
    // In frames mode the output is the folder itself; other modes write a file, so its parent is
    // made. "out/show.mp4" gives "out", while a bare "show.mp4" has an empty parent and nothing is
    // made.
    const fs::path folder = options.mode == CaptureMode::Frames ? output : output.parent_path();
    std::error_code error;
    if (!folder.empty()) {
        fs::create_directories(folder, error);
        // The is_directory check also catches a path that exists but is not a folder.
        if (error || !fs::is_directory(folder)) {
            std::fprintf(terminal, "ferrolux: cannot make the output folder \"%s\": %s\n", folder.c_str(),
                         error ? error.message().c_str() : "a file of that name is in the way");
            return false;
        }
    }
    if (options.mode != CaptureMode::Frames && fs::is_directory(output)) {
        std::fprintf(terminal, "ferrolux: the output \"%s\" is a folder, not a file name\n", output.c_str());
        return false;
    }
    return true;
}

int runCapture(const CaptureOptions& options, FILE* terminal) {
    // Checked before the frame plan and start-up, so a missing encoder fails at once.
    if (options.mode == CaptureMode::Video && !platform::programInPath("ffmpeg")) {
        std::fprintf(terminal, "capture: the ffmpeg program is not installed (Debian: apt-get install ffmpeg)\n");
        return 1;
    }
    const std::vector<PlannedFrame> plan = planFrames(options);
    // The number of frames the sink will receive; the video and contact-sheet sinks are sized by
    // it.
    const auto keptCount = static_cast<int64_t>(std::count_if(plan.begin(), plan.end(), [](const PlannedFrame& f) { return f.keep; }));

    // Start-up failures end the process with their lines in the logs: say where those are first.
    std::fprintf(terminal, "capture: %lld frames to keep, %lld to draw; the show's logs are stdout.txt and stderr.txt in %s\n",
                 static_cast<long long>(keptCount), static_cast<long long>(plan.size()), fs::current_path().c_str());
    startUpForCapture();
    const ShowObjects show = showObjects();

    cFrameReadback readback;
    if (!readback.init(windowConfig::kWidth, windowConfig::kHeight)) {
        std::fprintf(terminal, "capture: cannot read frames back (see stderr.txt)\n");
        return 1;
    }
    std::unique_ptr<iFrameSink> sink;
    switch (options.mode) {
    case CaptureMode::Video: {
        VideoRequest request;
        request.path = options.output;
        request.fps = options.fps;
        request.width = readback.width();
        request.height = readback.height();
        request.fromMs = options.fromMs;
        request.frameCount = keptCount;
        request.music = show.music;
        sink = makeVideoSink(request, terminal);
        break;
    }
    case CaptureMode::Frames:
        sink = makePngFolderSink(options.output, terminal);
        break;
    case CaptureMode::ContactSheet:
        sink = makeContactSheetSink(options.output, windowConfig::kViewportY, windowConfig::kViewportHeight,
                                    static_cast<size_t>(keptCount), terminal);
        break;
    default:
        break;
    }
    // No sink, from a failed maker or a mode the switch does not handle, ends with exit code 1.
    if (!sink) {
        return 1;
    }

    cFixedClock clock;
    cSceneTimer sceneTimer;
    Timing host;
    Timing readTiming;
    // writer is declared after sink, so it is destroyed first and its thread is joined before the
    // sink goes away.
    cFrameWriter writer(sink.get());
    bool failed = false;
    std::vector<uint8_t> pixels;
    std::vector<int64_t> pendingTimes;
    const Clock::time_point started = Clock::now();
    Clock::time_point lastProgress = started;
    const auto total = static_cast<int64_t>(plan.size());

    // pendingTimes holds the music time of each queued read in request order, so its front belongs
    // to the read collect takes. The time is dropped even on failure, which keeps the two aligned.
    // pixels is reset whether or not push moved from it.
    auto deliverOldest = [&]() {
        const bool ok = readback.collect(&pixels);
        if (!ok || !writer.push(pendingTimes.front(), std::move(pixels), readback.width(), readback.height())) {
            failed = true;
        }
        pendingTimes.erase(pendingTimes.begin());
        pixels = std::vector<uint8_t>();
    };

    for (int64_t i = 0; i < total && !failed; ++i) {
        const PlannedFrame& frame = plan[static_cast<size_t>(i)];
        clock.set(frame.ms);
        const Clock::time_point frameStart = Clock::now();
        renderFrame(show.gfx, show.input, &clock, *show.records, &sceneTimer);
        // Finishing here makes the frame's wall time include all of its GL work.
        gl.glFinish();
        // Host time is the frame's wall time minus the time spent inside scenes.
        host.add(msSince(frameStart) - sceneTimer.takeFrameScenesMs());
        if (frame.keep) {
            const Clock::time_point readStart = Clock::now();
            // Both buffers busy: collect the older read (made a frame ago) before queuing this one.
            if (readback.pending() == 2) {
                deliverOldest();
            }
            // Reads GL_BACK, so it must come before presentFrame. At most one read is pending at
            // this point, so request cannot refuse.
            readback.request();
            pendingTimes.push_back(frame.ms);
            readTiming.add(msSince(readStart));
        }
        presentFrame();

        const double sinceProgress = std::chrono::duration<double>(Clock::now() - lastProgress).count();
        // Progress is printed at most every half second, and always on the last frame.
        if (sinceProgress >= 0.5 || i + 1 == total) {
            lastProgress = Clock::now();
            const double elapsed = std::chrono::duration<double>(lastProgress - started).count();
            const double fps = elapsed > 0.0 ? static_cast<double>(i + 1) / elapsed : 0.0;
            // Remaining time at the measured rate: 600 of 5130 frames in 60 s is 10 fps, so 4530
            // frames take 453 s, shown as "7m33s".
            const double left = fps > 0.0 ? static_cast<double>(total - i - 1) / fps : 0.0;
            std::fprintf(terminal, "\rcapture: frame %lld/%lld  %.1f fps  %s left   ", static_cast<long long>(i + 1),
                         static_cast<long long>(total), fps, minutesSeconds(left).c_str());
            std::fflush(terminal);
        }
    }
    // Up to two reads are still queued after the loop; they are delivered unless something has
    // already failed.
    while (!failed && readback.pending() > 0) {
        deliverOldest();
    }
    std::fprintf(terminal, "\n");
    // stop runs first, so every pushed frame has reached the sink before finish.
    const bool written = writer.stop() && !failed;
    // finish is called only when writing succeeded; any failure goes to abandon instead.
    if (!written || !sink->finish()) {
        sink->abandon();
        std::fprintf(terminal, "capture: failed; nothing was written to \"%s\"\n", options.output.c_str());
        return 1;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    std::fprintf(terminal, "timing, ms per frame (GL finished between scenes):\n");
    std::fprintf(terminal, "  %-28s %8s %10s %10s\n", "", "frames", "mean", "max");
    for (const std::string& name : sceneTimer.order()) {
        printRow(terminal, "scene " + name, sceneTimer.timing(name));
    }
    printRow(terminal, "host (layers, clear, finish)", host);
    printRow(terminal, "read-back", readTiming);
    printRow(terminal, "writing (writer thread)", writer.timing());
    std::fprintf(terminal, "capture: %lld frames drawn (%lld kept) in %.1f s, %.1f ms per frame; wrote \"%s\"\n",
                 static_cast<long long>(total), static_cast<long long>(keptCount), seconds,
                 total > 0 ? 1000.0 * seconds / static_cast<double>(total) : 0.0, options.output.c_str());
    return 0;
}
