// Ogg Vorbis files of synthesised clips (libvorbisenc): the music ships compressed, about a
// tenth of its WAV size, and is streamed while it plays.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "clips.hpp"

namespace synth {

namespace {
/// The same serial number for every file, so that a build makes the same bytes each time.
constexpr int kSerial = 0x48744d75;
constexpr int kChunk = 1024;  // samples handed to the encoder at a time

bool writePage(std::FILE* out, const ogg_page& page) {
    return std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out) == static_cast<size_t>(page.header_len) &&
           std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out) == static_cast<size_t>(page.body_len);
}
}  // namespace

bool writeOgg(const std::string& path, const Buffer& samples, float quality) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!out) return false;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kRate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "ht_synth");
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, kSerial);

    bool ok = true;
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    ogg_page page;
    while (ok && ogg_stream_flush(&stream, &page) != 0) ok = writePage(out.get(), page);  // audio starts on a page of its own

    bool ended = false;
    for (size_t at = 0; ok && !ended;) {
        const size_t n = std::min<size_t>(kChunk, samples.size() - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // the end of the clip
        } else {
            float** channels = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i) channels[0][i] = std::clamp(samples[at + i], -1.0f, 1.0f);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (ok && vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ok && ogg_stream_pageout(&stream, &page) != 0) {
                    ok = writePage(out.get(), page);
                    ended = ended || ogg_page_eos(&page) != 0;
                }
            }
        }
        if (n == 0 && !ended) {  // the last packets, if the encoder held any back
            while (ok && ogg_stream_flush(&stream, &page) != 0) ok = writePage(out.get(), page);
            ended = true;
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return ok && std::fflush(out.get()) == 0;
}

}  // namespace synth
