// libvorbisenc driver: analysis blocks in, Ogg pages out.
#include "vorbisWriter.h"

#include "atomicFile.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

constexpr int kSerialNumber = 0x46524c58; // fixed so the output is reproducible
constexpr long kBlockFrames = 4096;

void appendPage(const ogg_page& page, std::vector<uint8_t>* out) {
    out->insert(out->end(), page.header, page.header + page.header_len);
    out->insert(out->end(), page.body, page.body + page.body_len);
}

} // namespace

bool encodeVorbis(const std::vector<float>& interleaved, const VorbisSettings& settings,
                  std::vector<uint8_t>* out, std::string* error) {
    if (settings.channels < 1 || settings.rate < 1 || interleaved.size() % settings.channels != 0) {
        *error = "bad channel count, rate or sample count";
        return false;
    }
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, settings.channels, settings.rate, settings.quality) != 0) {
        vorbis_info_clear(&info);
        *error = "the encoder does not support this rate, channel count and quality";
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "ferrolux-datagen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerialNumber);

    out->clear();
    ogg_packet header;
    ogg_packet headerComment;
    ogg_packet headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) {
        appendPage(page, out);
    }

    const long frames = static_cast<long>(interleaved.size() / settings.channels);
    long done = 0;
    bool finished = false;
    while (!finished) {
        const long count = std::min(kBlockFrames, frames - done);
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i) {
                for (int c = 0; c < settings.channels; ++c) {
                    const float v = interleaved[static_cast<size_t>((done + i) * settings.channels + c)];
                    buffer[c][i] = std::clamp(v, -1.0f, 1.0f);
                }
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0); // end of stream
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    appendPage(page, out);
                    if (ogg_page_eos(&page) != 0) {
                        finished = true;
                    }
                }
            }
        }
        if (count <= 0 && !finished) {
            while (ogg_stream_flush(&stream, &page) != 0) {
                appendPage(page, out);
            }
            finished = true;
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

bool writeVorbisFile(const std::string& path, const std::vector<float>& interleaved,
                     const VorbisSettings& settings, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!encodeVorbis(interleaved, settings, &bytes, error)) {
        return false;
    }
    return writeFileAtomically(path, bytes, error);
}
