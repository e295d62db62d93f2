// The demultiplexer and the decoders over media files from outside (music,
// clips): open, read packets, decode them; failures are the SDK's errors.
#include "orvane/media/decoder.h"
#include "orvane/media/media_splitter.h"

#include <boost/make_shared.hpp>

extern "C" {
#include <libavutil/error.h>
}

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <vector>

namespace {

// Serves the fuzzer's bytes to the splitter as a seekable input. It keeps a pointer to the buffer,
// so the buffer must outlive every read.
class MemoryStream : public orvane::media::InputStream {
public:
    MemoryStream(const uint8_t* data, size_t size) : data_(data), size_(static_cast<int64_t>(size)) {}

    int read(uint8_t* buffer, int size) override
    {
        // Copies no more than what remains. At the end, or for a non-positive size, it returns
        // AVERROR_EOF rather than 0.
        const int64_t count = std::min<int64_t>(size, size_ - position_);
        if (count <= 0)
            return AVERROR_EOF;
        std::memcpy(buffer, data_ + position_, static_cast<size_t>(count));
        position_ += count;
        return static_cast<int>(count);
    }

    int64_t seek(int64_t offset, int whence) override
    {
        // An unknown whence gives base -1 and fails. Positions stay within 0..size_: with size_
        // 100, seek(-10, SEEK_END) moves to 90. seek(5, SEEK_END) returns -1 and leaves position_
        // unchanged.
        const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? position_ : whence == SEEK_END ? size_ : -1;
        if (base < 0 || base + offset < 0 || base + offset > size_)
            return -1;
        return position_ = base + offset;
    }

    int64_t get_size() override { return size_; }

private:
    const uint8_t* data_;
    int64_t size_;
    int64_t position_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace media = orvane::media;
    try {
        auto splitter = media::media_splitter_creator::create(boost::make_shared<MemoryStream>(data, size), "");
        std::vector<media::video_decoder_ptr> video;
        std::vector<media::audio_decoder_ptr> audio;
        // Only the first four streams get decoder slots.
        const unsigned streams = std::min(splitter->get_file_info()->get_streams_count(), 4u);
        for (unsigned i = 0; i < streams; ++i) {
            const auto info = splitter->get_stream_info(i)->get_decoder_info();
            // Pushes a null slot into both vectors for each stream, so index i matches stream i
            // even when no decoder, or a decoder of the other kind, is made.
            video.push_back(nullptr);
            audio.push_back(nullptr);
            try {
                if (auto v = boost::dynamic_pointer_cast<media::video_decoder_info>(info))
                    video.back() = media::video_decoder_creator::create(v.get());
                else if (auto a = boost::dynamic_pointer_cast<media::audio_decoder_info>(info))
                    audio.back() = media::audio_decoder::create(a.get());
            } catch (const std::exception&) {
                // A stream without a usable decoder.
            }
        }
        // Reads at most 64 packets per input; a null packet ends the loop early.
        for (int read = 0; read < 64; ++read) {
            const media::media_packet_ptr packet = splitter->read_packet();
            if (!packet)
                break;
            const auto index = static_cast<size_t>(packet->get_stream_index());
            try {
                // The bounds and null checks skip packets from streams past the cap or without a
                // decoder.
                if (index < video.size() && video[index])
                    video[index]->decode_timed(packet);
                else if (index < audio.size() && audio[index])
                    audio[index]->decode_timed(packet);
            } catch (const std::exception&) {
                // A damaged packet.
            }
        }
    } catch (const std::exception&) {
        // Not a media file.
    }
    return 0;
}
