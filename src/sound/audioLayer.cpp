// Streams from Ogg Vorbis data, mixed into the platform's audio device, with heard positions and
// spectra. Decoding happens on demand in the device callback and ahead of time in
// audio_ChannelUpdate, both under the one lock; the position comes from a PlaybackClock per stream.
#include "sound/audioLayer.h"

#include "platform/audioDevice.h"
#include "sound/cPlaybackClock.h"
#include "sound/cSpectrumAnalyzer.h"
#include "sound/vorbisMemory.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Every device frame is an interleaved stereo float pair. The callback's mix loop indexes it as 2
// * i and 2 * i + 1, so it assumes exactly two channels.
constexpr int kDeviceChannels = 2;
// Mono samples kept per stream for spectra: the largest FFT plus a few device buffers of slack.
constexpr int64_t kHistoryFrames = 32768;
// Bytes asked of ov_read per call. With 16-bit samples, a stereo stream gets at most 16384 / (2 ×
// 2) = 4096 frames from one call.
constexpr int kDecodeBytes = 16384;

// A monotonic nanosecond count, and the one time base given to every cPlaybackClock call in this
// file. steady_clock is used so that changes to the wall clock cannot move heard positions.
int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One open stream holds several things together: the bytes it decodes from, its Vorbis decoder,
// the converter to the device format, a heard-position clock and a ring of mono samples for
// spectra. It is held by unique_ptr in Layer::streams, so its address stays fixed as the vector
// grows, and file.data may point into its own ownedFile.
struct Stream {
    explicit Stream(int deviceRate) : clock(deviceRate) {}
    ~Stream() {
        // decoderOpen is set only after openVorbisMemory succeeds, so a stream discarded after a
        // failed open never calls ov_clear on an unopened decoder.
        if (decoderOpen) {
            ov_clear(&decoder);
        }
    }

    AudioHandle handle = 0;
    std::vector<uint8_t> ownedFile; // the file's bytes when the stream was opened from a path
    VorbisMemoryFile file;
    OggVorbis_File decoder{};
    bool decoderOpen = false;
    // Set once ov_read reports end of data, an error, or a link whose layout differs. Only restart
    // clears it.
    bool decoderDone = false;
    int rate = 0;
    int channels = 0;
    // Whole-track length in 16-bit PCM bytes, frames × channels × 2. For example, 441000 stereo
    // frames give 1764000 bytes; audio_ChannelGetPosition clamps to this value.
    uint64_t lengthBytes = 0;
    platform::cAudioConverter converter;
    cPlaybackClock clock;
    bool playing = false;
    float volume = 1.0f;
    // A ring indexed by absolute delivered frame modulo kHistoryFrames, so frames n and n + 32768
    // share a slot. It is zeroed at creation and on restart, so slots not yet written read as
    // silence.
    std::vector<float> history = std::vector<float>(kHistoryFrames, 0.0f);
    // A stereo buffer for one callback, reused across callbacks so the device thread reallocates
    // only when a callback asks for more frames than before.
    std::vector<float> scratch;
};

// Process-wide state shared by the API calls and the device thread. The callback reads streams and
// their contents under mutex, and every call that looks up a stream takes the same mutex.
struct Layer {
    std::mutex mutex;
    bool initialised = false;
    bool outputPaused = false;
    platform::AudioDeviceInfo device;
    uint32_t latencyMs = 0;
    // Default lookahead for audio_ChannelUpdate when it is given lengthMs 0. Range 10 to 5000,
    // enforced by audio_SetConfig.
    int bufferMs = 500;
    int updatePeriodMs = 100;
    int updateThreads = 1;
    // Handles count up from 1 and skip 0 when they wrap, because 0 is what audio_StreamCreateFile
    // returns on failure.
    AudioHandle nextHandle = 1;
    std::vector<std::unique_ptr<Stream>> streams;
    cSpectrumAnalyzer spectrum;
    std::vector<float> spectrumBlock; // the samples of the last FFT request, kept to avoid reallocating
    std::string driverError;
};

// Never destroyed: the device thread may still be running when the process exits from a key press.
Layer& layer() {
    static Layer* instance = new Layer;
    return *instance;
}

int g_error = AUDIO_OK;

// Returns false so that bool calls can end with a single return fail(code). Calls with other
// return types call it and then return their own sentinel.
bool fail(int code) {
    g_error = code;
    return false;
}

bool succeed() {
    g_error = AUDIO_OK;
    return true;
}

// A linear search by handle. Every caller in this file holds l.mutex around it, because the device
// callback walks the same vector.
Stream* findStream(AudioHandle handle) {
    for (auto& stream : layer().streams) {
        if (stream->handle == handle) {
            return stream.get();
        }
    }
    return nullptr;
}

// Decodes one chunk into the stream's converter; false once the data is exhausted.
bool decodeSome(Stream& s) {
    // An exhausted stream returns false without touching the decoder, which ends the loops in pull
    // and audio_ChannelUpdate.
    if (s.decoderDone) {
        return false;
    }
    char buffer[kDecodeBytes];
    int link = 0;
    // ov_read is given the host byte order, word size 2 and signed 1, so the buffer can be read in
    // place as int16_t below.
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    // got is a byte count of interleaved samples: 0 means end of data, and a negative value other
    // than OV_HOLE means an error. link names the chained section the bytes came from.
    const long got = ov_read(&s.decoder, buffer, sizeof(buffer), bigEndian, 2, 1, &link);
    if (got == OV_HOLE) {
        return true; // a gap in the data: carry on with what follows
    }
    const vorbis_info* info = got > 0 ? ov_info(&s.decoder, link) : nullptr;
    // A chained link with another layout cannot be played through this stream's converter.
    if (got <= 0 || info == nullptr || info->channels != s.channels || info->rate != s.rate) {
        s.decoderDone = true;
        s.converter.flush();
        return false;
    }
    // Bytes become frames. For example, 16384 stereo bytes are 16384 / (2 × 2) = 4096 frames.
    s.converter.put(reinterpret_cast<const int16_t*>(buffer), static_cast<int>(got / (2 * s.channels)));
    return true;
}

// Reads up to `frames` device frames of the stream into out, decoding as needed.
int pull(Stream& s, float* out, int frames) {
    int got = 0;
    // Alternates between draining the converter and decoding more. After decodeSome returns false,
    // the loop still drains frames the converter holds, and it breaks only once the converter is
    // empty. A short return therefore means the end of the track.
    while (got < frames) {
        got += s.converter.get(out + static_cast<size_t>(got) * kDeviceChannels, frames - got);
        if (got < frames && !decodeSome(s) && s.converter.availableFrames() == 0) {
            break;
        }
    }
    return got;
}

// Zeroes the whole device buffer first, so no playing stream, or a short pull at the end, yields
// silence. Each playing stream is then added scaled by its volume. One timestamp, taken under the
// lock, goes to every stream's clock.
void deviceCallback(void* /*user*/, float* out, int frames) {
    std::fill(out, out + static_cast<size_t>(frames) * kDeviceChannels, 0.0f);
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    const int64_t now = nowNs();
    for (auto& stream : l.streams) {
        Stream& s = *stream;
        if (!s.playing) {
            continue;
        }
        s.scratch.resize(static_cast<size_t>(frames) * kDeviceChannels);
        const int got = pull(s, s.scratch.data(), frames);
        // The absolute index of this block's first frame, read before delivered() advances the
        // count. History slots therefore match the frame numbers that audio_ChannelGetData
        // computes from the clock.
        const int64_t first = s.clock.deliveredFrames();
        for (int i = 0; i < got; ++i) {
            const float left = s.scratch[2 * i];
            const float right = s.scratch[2 * i + 1];
            out[2 * i] += left * s.volume;
            out[2 * i + 1] += right * s.volume;
            // Spectra are taken before the volume, so the picture still follows muted music.
            s.history[static_cast<size_t>((first + i) % kHistoryFrames)] = 0.5f * (left + right);
        }
        // Called even when got is short or 0, so the clock re-anchors at every callback and its
        // position never passes the frames actually delivered.
        s.clock.delivered(got, now);
    }
}

// Rewinds the decoder to sample 0 and resets the converter, clock and history together. Clock
// position, buffered audio and spectrum history then describe the same frames again.
void restart(Stream& s) {
    ov_pcm_seek(&s.decoder, 0);
    s.decoderDone = false;
    s.converter.clear();
    s.clock.reset();
    std::fill(s.history.begin(), s.history.end(), 0.0f);
}

} // namespace

uint32_t audio_GetVersion() { return AUDIO_VERSION_FULL; }

bool audio_Init(int device, uint32_t freq, uint32_t flags, void* /*window*/, const void* /*clsid*/) {
    Layer& l = layer();
    if (l.initialised) {
        return fail(AUDIO_ERROR_ALREADY);
    }
    if (device != 1 && device != -1) {
        return fail(AUDIO_ERROR_DEVICE);
    }
    // Out-of-range rates are refused before the device is touched, so driverError keeps its
    // earlier text in that case.
    if (freq < 8000 || freq > 192000) {
        return fail(AUDIO_ERROR_FORMAT);
    }
    l.driverError.clear();
    // On success, l.device holds the rate and buffer size the device actually uses. All later
    // conversions read those values, not freq.
    if (!platform::openAudioDevice(static_cast<int>(freq), kDeviceChannels, deviceCallback, nullptr, &l.device,
                                   &l.driverError)) {
        return fail(AUDIO_ERROR_DRIVER);
    }
    // The device plays each callback buffer while the next is filled: two buffers of delay.
    l.latencyMs = (flags & AUDIO_DEVICE_LATENCY) != 0
                      ? static_cast<uint32_t>(std::ceil(2000.0 * l.device.bufferFrames / l.device.rate))
                      : 0;
    // With AUDIO_DEVICE_LATENCY, a 1024-frame buffer at 48000 Hz gives ceil(2000 × 1024 / 48000) =
    // 43 ms of latency.
    l.initialised = true;
    l.outputPaused = false;
    // Starts the callback. Streams created afterwards stay silent until audio_ChannelPlay sets
    // playing.
    platform::pauseAudioDevice(false);
    return succeed();
}

const char* audio_GetDriverError() { return layer().driverError.c_str(); }

int audio_GetConfig(int option) {
    Layer& l = layer();
    switch (option) {
    case AUDIO_CONFIG_BUFFER:
        succeed();
        return l.bufferMs;
    case AUDIO_CONFIG_UPDATEPERIOD:
        succeed();
        return l.updatePeriodMs;
    case AUDIO_CONFIG_UPDATETHREADS:
        succeed();
        return l.updateThreads;
    // -1 cannot be the value of any option, because every option's accepted range starts at 0 or
    // above.
    default:
        fail(AUDIO_ERROR_ILLPARAM);
        return -1;
    }
}

bool audio_SetConfig(int option, int value) {
    Layer& l = layer();
    // The lock matters because audio_ChannelUpdate reads bufferMs while holding it.
    std::lock_guard<std::mutex> lock(l.mutex);
    switch (option) {
    case AUDIO_CONFIG_BUFFER:
        if (value < 10 || value > 5000) {
            return fail(AUDIO_ERROR_ILLPARAM);
        }
        l.bufferMs = value;
        return succeed();
    case AUDIO_CONFIG_UPDATEPERIOD:
        // 0 is accepted in addition to the range 5 to 100.
        if (value != 0 && (value < 5 || value > 100)) {
            return fail(AUDIO_ERROR_ILLPARAM);
        }
        l.updatePeriodMs = value;
        return succeed();
    case AUDIO_CONFIG_UPDATETHREADS:
        if (value < 0 || value > 8) {
            return fail(AUDIO_ERROR_ILLPARAM);
        }
        l.updateThreads = value;
        return succeed();
    default:
        return fail(AUDIO_ERROR_ILLPARAM);
    }
}

bool audio_GetInfo(AudioInfo* info) {
    Layer& l = layer();
    if (!l.initialised) {
        return fail(AUDIO_ERROR_INIT);
    }
    if (info == nullptr) {
        return fail(AUDIO_ERROR_ILLPARAM);
    }
    // One callback buffer in ms, rounded up: 1024 frames at 48000 Hz give ceil(21.33) = 22.
    info->minbuf = static_cast<uint32_t>(std::ceil(1000.0 * l.device.bufferFrames / l.device.rate));
    info->latency = l.latencyMs;
    info->freq = static_cast<uint32_t>(l.device.rate);
    return succeed();
}

AudioHandle audio_StreamCreateFile(bool mem, const void* file, uint64_t offset, uint64_t length,
                                   uint32_t /*flags*/) {
    Layer& l = layer();
    if (!l.initialised) {
        fail(AUDIO_ERROR_INIT);
        return 0;
    }
    if (file == nullptr) {
        fail(AUDIO_ERROR_ILLPARAM);
        return 0;
    }
    // The stream is built and opened without the lock and stays invisible to the callback until it
    // is pushed onto l.streams. On every failure path the unique_ptr destroys the partial stream
    // and 0 is returned.
    auto stream = std::make_unique<Stream>(l.device.rate);
    if (mem) {
        if (length == 0) {
            fail(AUDIO_ERROR_ILLPARAM);
            return 0;
        }
        // Memory streams borrow the caller's bytes, starting at offset, without copying them.
        stream->file.data = static_cast<const uint8_t*>(file) + offset;
        stream->file.size = static_cast<size_t>(length);
    } else {
        std::ifstream in(static_cast<const char*>(file), std::ios::binary);
        if (!in) {
            fail(AUDIO_ERROR_FILEOPEN);
            return 0;
        }
        // Path streams read from offset to the end of the file into ownedFile. A length of 0, or
        // one longer than what was read, keeps all of it.
        in.seekg(static_cast<std::streamoff>(offset));
        stream->ownedFile.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (length != 0 && length < stream->ownedFile.size()) {
            stream->ownedFile.resize(static_cast<size_t>(length));
        }
        stream->file.data = stream->ownedFile.data();
        stream->file.size = stream->ownedFile.size();
    }

    if (openVorbisMemory(&stream->file, &stream->decoder) != 0) {
        fail(AUDIO_ERROR_FILEFORM);
        return 0;
    }
    // Set before the checks below, so a failure there still has the decoder cleared by ~Stream.
    stream->decoderOpen = true;
    const vorbis_info* info = ov_info(&stream->decoder, -1);
    const ogg_int64_t frames = ov_pcm_total(&stream->decoder, -1);
    // A negative pcm total is refused because lengthBytes and the position clamp both need an
    // exact length.
    if (info == nullptr || frames < 0 || info->channels < 1 || info->rate < 1) {
        fail(AUDIO_ERROR_FILEFORM);
        return 0;
    }
    stream->rate = static_cast<int>(info->rate);
    stream->channels = info->channels;
    stream->lengthBytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(info->channels) * 2;
    std::string converterError;
    // The converter takes int16 frames at the stream's rate and channel count and yields float
    // stereo frames at the device rate.
    if (!stream->converter.open(stream->rate, stream->channels, l.device.rate, kDeviceChannels,
                                &converterError)) {
        fail(AUDIO_ERROR_FORMAT);
        return 0;
    }

    std::lock_guard<std::mutex> lock(l.mutex);
    // A stream created while output is paused gets a paused clock, so the next audio_Start resumes
    // it like the others.
    if (l.outputPaused) {
        stream->clock.pause(nowNs());
    }
    stream->handle = l.nextHandle++;
    if (l.nextHandle == 0) {
        l.nextHandle = 1;
    }
    const AudioHandle handle = stream->handle;
    l.streams.push_back(std::move(stream));
    succeed();
    return handle;
}

int audio_ErrorGetCode() { return g_error; }

uint64_t audio_ChannelGetLength(AudioHandle handle, uint32_t mode) {
    std::lock_guard<std::mutex> lock(layer().mutex);
    Stream* s = findStream(handle);
    if (s == nullptr) {
        fail(AUDIO_ERROR_HANDLE);
        return AUDIO_INVALID_POSITION;
    }
    // Only byte positions exist here; any other mode fails with AUDIO_ERROR_NOTAVAIL.
    if (mode != AUDIO_POS_BYTE) {
        fail(AUDIO_ERROR_NOTAVAIL);
        return AUDIO_INVALID_POSITION;
    }
    succeed();
    return s->lengthBytes;
}

double audio_ChannelBytes2Seconds(AudioHandle handle, uint64_t bytes) {
    std::lock_guard<std::mutex> lock(layer().mutex);
    Stream* s = findStream(handle);
    if (s == nullptr) {
        fail(AUDIO_ERROR_HANDLE);
        return -1.0;
    }
    succeed();
    // bytes / (2 × channels × rate): 1764000 bytes of 44100 Hz stereo are 10.0 s. channels and
    // rate are at least 1, as checked at creation.
    return static_cast<double>(bytes) / (2.0 * s->channels * s->rate);
}

uint64_t audio_ChannelGetPosition(AudioHandle handle, uint32_t mode) {
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    Stream* s = findStream(handle);
    if (s == nullptr) {
        fail(AUDIO_ERROR_HANDLE);
        return AUDIO_INVALID_POSITION;
    }
    if (mode != AUDIO_POS_BYTE) {
        fail(AUDIO_ERROR_NOTAVAIL);
        return AUDIO_INVALID_POSITION;
    }
    // Device frames heard, converted to frames of the stream's own rate.
    const int64_t deviceFrames = s->clock.position(nowNs());
    // Converts device frames to stream frames. For example, 96000 heard frames on a 48000 Hz
    // device for a 44100 Hz stream give 88200 frames, which are then scaled to bytes and capped at
    // lengthBytes.
    const uint64_t frames = static_cast<uint64_t>(deviceFrames) * static_cast<uint64_t>(s->rate) /
                            static_cast<uint64_t>(l.device.rate);
    succeed();
    return std::min(frames * static_cast<uint64_t>(s->channels) * 2, s->lengthBytes);
}

bool audio_ChannelUpdate(AudioHandle handle, uint32_t lengthMs) {
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    Stream* s = findStream(handle);
    if (s == nullptr) {
        return fail(AUDIO_ERROR_HANDLE);
    }
    const uint32_t ms = lengthMs != 0 ? lengthMs : static_cast<uint32_t>(l.bufferMs);
    // The target is in device frames: the default 500 ms at 48000 Hz is 24000 frames. The loop
    // below stops sooner if decoding runs out.
    const int target = static_cast<int>(static_cast<int64_t>(ms) * l.device.rate / 1000);
    while (s->converter.availableFrames() < target && decodeSome(*s)) {
    }
    return succeed();
}

bool audio_ChannelPlay(AudioHandle handle, bool restartFromStart) {
    Layer& l = layer();
    std::lock_guard<std::mutex> lock(l.mutex);
    Stream* s = findStream(handle);
    if (s == nullptr) {
        return fail(AUDIO_ERROR_HANDLE);
    }
    // A stream that has handed out nothing is at its start already: what is buffered (the
    // pre-buffer made right after loading) is kept, so the first callbacks need not decode.
    if (restartFromStart && s->clock.deliveredFrames() != 0) {
        restart(*s);
    }
    s->playing = true;
    return succeed();
}

// The device is paused first, outside the lock. Each clock then freezes at its interpolated
// position. cPlaybackClock::pause ignores a clock that is already paused, so repeated calls keep
// the first frozen value.
bool audio_Pause() {
    Layer& l = layer();
    if (!l.initialised) {
        return fail(AUDIO_ERROR_INIT);
    }
    platform::pauseAudioDevice(true);
    std::lock_guard<std::mutex> lock(l.mutex);
    const int64_t now = nowNs();
    for (auto& stream : l.streams) {
        stream->clock.pause(now);
    }
    l.outputPaused = true;
    return succeed();
}

bool audio_Start() {
    Layer& l = layer();
    if (!l.initialised) {
        return fail(AUDIO_ERROR_INIT);
    }
    {
        // Clocks resume under the lock before the device restarts, so positions continue from
        // their frozen values rather than from the time of the pause.
        std::lock_guard<std::mutex> lock(l.mutex);
        const int64_t now = nowNs();
        for (auto& stream : l.streams) {
            stream->clock.resume(now);
        }
        l.outputPaused = false;
    }
    platform::pauseAudioDevice(false);
    return succeed();
}

bool audio_ChannelSetAttribute(AudioHandle handle, uint32_t attrib, float value) {
    std::lock_guard<std::mutex> lock(layer().mutex);
    Stream* s = findStream(handle);
    if (s == nullptr) {
        return fail(AUDIO_ERROR_HANDLE);
    }
    if (attrib != AUDIO_ATTRIB_VOL) {
        return fail(AUDIO_ERROR_ILLTYPE);
    }
    // !(value >= 0) also rejects NaN, and isfinite rejects infinity. Values above 1 are accepted
    // and amplify.
    if (!(value >= 0.0f) || !std::isfinite(value)) {
        return fail(AUDIO_ERROR_ILLPARAM);
    }
    s->volume = value;
    return succeed();
}

bool audio_ChannelGetAttribute(AudioHandle handle, uint32_t attrib, float* value) {
    std::lock_guard<std::mutex> lock(layer().mutex);
    Stream* s = findStream(handle);
    if (s == nullptr) {
        return fail(AUDIO_ERROR_HANDLE);
    }
    if (attrib != AUDIO_ATTRIB_VOL || value == nullptr) {
        return fail(AUDIO_ERROR_ILLTYPE);
    }
    *value = s->volume;
    return succeed();
}

int32_t audio_ChannelGetData(AudioHandle handle, void* buffer, uint32_t flags) {
    Layer& l = layer();
    if (flags == AUDIO_DATA_AVAILABLE) {
        std::lock_guard<std::mutex> lock(l.mutex);
        const Stream* s = findStream(handle);
        if (s == nullptr) {
            fail(AUDIO_ERROR_HANDLE);
            return -1;
        }
        // Buffered device frames become stream bytes. For example, 24000 frames at 48000 Hz for a
        // 44100 Hz stereo stream give 22050 × 2 × 2 = 88200 bytes. max(rate, 1) keeps the divisor
        // nonzero.
        const int64_t frames = static_cast<int64_t>(s->converter.availableFrames()) * s->rate /
                               std::max(l.device.rate, 1);
        succeed();
        return static_cast<int32_t>(std::min<int64_t>(frames * s->channels * 2, INT32_MAX));
    }
    // Size codes 0 to 6 give 256 << code samples, e.g. code 2 is 1024. Code 6 gives 16384, half of
    // kHistoryFrames.
    const uint32_t sizeCode = flags & AUDIO_DATA_FFT_SIZE_MASK;
    if ((flags & AUDIO_DATA_FFT) == 0 || sizeCode > 6 || buffer == nullptr) {
        fail(AUDIO_ERROR_NOTAVAIL);
        return -1;
    }
    const int fftLength = 256 << sizeCode;
    std::vector<float>& samples = l.spectrumBlock;
    // spectrumBlock is filled and transformed outside the lock.
    samples.assign(static_cast<size_t>(fftLength), 0.0f);
    {
        std::lock_guard<std::mutex> lock(l.mutex);
        Stream* s = findStream(handle);
        if (s == nullptr) {
            fail(AUDIO_ERROR_HANDLE);
            return -1;
        }
        // The block of samples that ends at what is being heard now.
        const int64_t heard = s->clock.position(nowNs());
        const int64_t delivered = s->clock.deliveredFrames();
        const int64_t oldest = std::max<int64_t>(0, delivered - kHistoryFrames);
        for (int i = 0; i < fftLength; ++i) {
            // The block covers frames heard - fftLength up to heard - 1. Frames before 0, or
            // already overwritten in the ring, stay zero: with heard = 1000 and fftLength = 1024,
            // the first 24 samples are silence.
            const int64_t frame = heard - fftLength + i;
            if (frame >= oldest && frame < delivered) {
                samples[static_cast<size_t>(i)] = s->history[static_cast<size_t>(frame % kHistoryFrames)];
            }
        }
    }
    const bool window = (flags & AUDIO_DATA_FFT_NOWINDOW) == 0;
    l.spectrum.magnitudes(samples.data(), fftLength, window, static_cast<float*>(buffer));
    succeed();
    // buffer receives fftLength / 2 magnitudes, so a 1024-sample request returns 512 × 4 = 2048
    // bytes.
    return static_cast<int32_t>(fftLength / 2 * sizeof(float));
}

bool audio_Free() {
    Layer& l = layer();
    if (!l.initialised) {
        return fail(AUDIO_ERROR_INIT);
    }
    // Close the device first, outside the lock: closing waits for a running callback to finish.
    platform::closeAudioDevice();
    std::lock_guard<std::mutex> lock(l.mutex);
    // Streams are destroyed only after the device is closed. nextHandle is not reset, so handles
    // issued after a later audio_Init carry on from where the count stopped.
    l.streams.clear();
    l.initialised = false;
    l.outputPaused = false;
    return succeed();
}
