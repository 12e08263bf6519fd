// Whole-track decoding, spectra at a time and WAV excerpts.
#include "sound/cDecodedMusic.h"

#include "sound/cSpectrumAnalyzer.h"
#include "sound/vorbisMemory.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

namespace {

// Limits on the bins argument of spectrumAt. The transform length is twice the bins, from 256 to
// 16384 samples.
constexpr int32_t kSmallestSpectrum = 128;
constexpr int32_t kLargestSpectrum = 8192;

// Writes the low `bytes` bytes of value, least significant first, as RIFF needs: putLe(out, 16, 2)
// writes 0x10 then 0x00.
void putLe(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

} // namespace

// The analyzer is held by a raw owning pointer and deleted in the destructor. Copying is deleted
// so it keeps a single owner.
cDecodedMusic::cDecodedMusic() : m_analyzer(new cSpectrumAnalyzer) {}

cDecodedMusic::~cDecodedMusic() { delete m_analyzer; }

bool cDecodedMusic::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "## ERRR: can't read music file \"" << path << "\"" << std::endl;
        return false;
    }
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!decode(bytes)) {
        std::cerr << "## ERRR: can't decode music file \"" << path << "\"" << std::endl;
        return false;
    }
    return true;
}

bool cDecodedMusic::decode(const std::vector<uint8_t>& oggBytes) {
    // Earlier results are cleared first, and rate and channels are set only after the last check
    // that can fail. A failed decode therefore leaves an empty track with rate and channels 0.
    m_samples.clear();
    m_rate = 0;
    m_channels = 0;
    VorbisMemoryFile file{oggBytes.data(), oggBytes.size(), 0};
    OggVorbis_File decoder{};
    if (oggBytes.empty() || openVorbisMemory(&file, &decoder) != 0) {
        return false;
    }
    const vorbis_info* info = ov_info(&decoder, -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1) {
        ov_clear(&decoder);
        return false;
    }
    m_rate = static_cast<int>(info->rate);
    m_channels = info->channels;
    const ogg_int64_t total = ov_pcm_total(&decoder, -1);
    if (total > 0) {
        // Reserves total × channels samples so appending does not reallocate when the reported
        // total is exact.
        m_samples.reserve(static_cast<size_t>(total) * static_cast<size_t>(m_channels));
    }
    char buffer[16384];
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    for (;;) {
        int link = 0;
        const long got = ov_read(&decoder, buffer, sizeof(buffer), bigEndian, 2, 1, &link);
        // A hole in the data is skipped and reading continues with what follows.
        if (got == OV_HOLE) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        const vorbis_info* linkInfo = ov_info(&decoder, link);
        // A chained part of another layout is not part of the one track the show plays.
        if (linkInfo == nullptr || linkInfo->channels != m_channels || linkInfo->rate != m_rate) {
            break;
        }
        const auto* pcm = reinterpret_cast<const int16_t*>(buffer);
        // got is in bytes, so got / 2 interleaved int16 samples are appended: 16384 bytes add 8192
        // samples.
        m_samples.insert(m_samples.end(), pcm, pcm + got / 2);
    }
    ov_clear(&decoder);
    return true;
}

void cDecodedMusic::spectrumAt(int64_t ms, float* destination, const int32_t* size, bool windowed) {
    const int32_t bins = *size;
    if (bins < kSmallestSpectrum || bins > kLargestSpectrum || (bins & (bins - 1)) != 0) {
        std::cerr << kFftWindowError << std::endl;
        return;
    }
    const int fftLength = 2 * bins;
    m_block.assign(static_cast<size_t>(fftLength), 0.0f);
    // The end frame of the block. For example, 1500 ms at 44100 Hz is 66150, and with 1024 bins
    // the 2048-sample block covers frames 64102 to 66149.
    const int64_t end = m_rate > 0 ? ms * m_rate / 1000 : 0;
    const int64_t count = frames();
    for (int i = 0; i < fftLength; ++i) {
        const int64_t frame = end - fftLength + i;
        if (frame < 0 || frame >= count) {
            continue;
        }
        float sum = 0.0f;
        for (int c = 0; c < m_channels; ++c) {
            // Dividing by 32768 maps int16 into [-1, 1), and averaging the channels gives the same
            // mono mix as the live callback's 0.5 × (left + right).
            sum += static_cast<float>(m_samples[static_cast<size_t>(frame * m_channels + c)]) / 32768.0f;
        }
        m_block[static_cast<size_t>(i)] = sum / static_cast<float>(m_channels);
    }
    m_analyzer->magnitudes(m_block.data(), fftLength, windowed, destination);
}

bool cDecodedMusic::writeWav(const std::string& path, int64_t first, int64_t count) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || m_channels < 1 || count < 0) {
        std::cerr << "## ERRR: can't write \"" << path << "\"" << std::endl;
        return false;
    }
    // Data size is count × channels × 2 bytes. The RIFF size field is 36 + dataBytes because the
    // header after that field is 36 bytes long.
    const uint32_t dataBytes = static_cast<uint32_t>(count * m_channels * 2);
    out.write("RIFF", 4);
    putLe(out, 36 + dataBytes, 4);
    out.write("WAVEfmt ", 8);
    putLe(out, 16, 4);
    putLe(out, 1, 2); // PCM
    putLe(out, static_cast<uint32_t>(m_channels), 2);
    putLe(out, static_cast<uint32_t>(m_rate), 4);
    // Byte rate is rate × channels × 2, and block align is channels × 2: 176400 and 4 for 44100 Hz
    // stereo.
    putLe(out, static_cast<uint32_t>(m_rate * m_channels * 2), 4);
    putLe(out, static_cast<uint32_t>(m_channels * 2), 2);
    putLe(out, 16, 2);
    out.write("data", 4);
    putLe(out, dataBytes, 4);
    const int64_t available = frames();
    for (int64_t f = first; f < first + count; ++f) {
        for (int c = 0; c < m_channels; ++c) {
            const int16_t sample =
                f >= 0 && f < available ? m_samples[static_cast<size_t>(f * m_channels + c)] : int16_t{0};
            putLe(out, static_cast<uint16_t>(sample), 2);
        }
    }
    out.flush();
    if (!out) {
        std::cerr << "## ERRR: can't write \"" << path << "\"" << std::endl;
        return false;
    }
    return true;
}
