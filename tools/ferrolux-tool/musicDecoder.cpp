// Ogg Vorbis decoding from memory for the music tools.
#include "musicDecoder.h"

#include "sound/vorbisMemory.h"
#include "toolArgs.h"

#include <vorbis/vorbisfile.h>

bool decodeFile(const std::string& path,
                const std::function<bool(const StreamFormat&, std::string*)>& onFormat, const FrameSink& sink,
                std::string* error) {
    std::string bytes;
    if (!readInputFile(path, &bytes, error)) {
        return false;
    }
    VorbisMemoryFile file{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 0};
    OggVorbis_File decoder;
    if (openVorbisMemory(&file, &decoder) != 0) {
        *error = path + ": not an Ogg Vorbis file";
        return false;
    }
    const vorbis_info* info = ov_info(&decoder, -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1 || info->rate > 1000000) {
        ov_clear(&decoder);
        *error = path + ": not an Ogg Vorbis file (no usable stream format)";
        return false;
    }
    const StreamFormat format{static_cast<int>(info->rate), info->channels};
    if (!onFormat(format, error)) {
        ov_clear(&decoder);
        return false;
    }
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long frames = ov_read_float(&decoder, &pcm, 4096, &link);
        if (frames == 0) {
            break;
        }
        if (frames == OV_HOLE) {
            continue; // a gap in the data: decoding resumes after it
        }
        if (frames < 0) {
            *error = path + ": the audio data is damaged and cannot be decoded";
            ok = false;
            break;
        }
        const vorbis_info* linkInfo = ov_info(&decoder, link);
        if (linkInfo == nullptr || linkInfo->channels != format.channels || linkInfo->rate != format.rate) {
            *error = path + ": chained streams of different formats are not supported";
            ok = false;
            break;
        }
        sink(pcm, static_cast<int>(frames));
    }
    ov_clear(&decoder);
    return ok;
}

bool decodeMono(const std::string& path, MonoSignal* signal, std::string* error) {
    StreamFormat format;
    MonoSignal result;
    const auto onFormat = [&](const StreamFormat& f, std::string*) {
        format = f;
        result.rate = f.rate;
        return true;
    };
    bool tooLong = false;
    const auto sink = [&](float* const* pcm, int count) {
        if (tooLong || static_cast<int64_t>(result.samples.size()) + count > kMaxMonoFrames) {
            tooLong = true;
            return;
        }
        for (int i = 0; i < count; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < format.channels; ++c) {
                sum += pcm[c][i];
            }
            result.samples.push_back(sum / static_cast<float>(format.channels));
        }
    };
    if (!decodeFile(path, onFormat, sink, error)) {
        return false;
    }
    if (tooLong) {
        *error = path + ": too long to draw (more than " + std::to_string(kMaxMonoFrames) + " frames)";
        return false;
    }
    *signal = std::move(result);
    return true;
}
