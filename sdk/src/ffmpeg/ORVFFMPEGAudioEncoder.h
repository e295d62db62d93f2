#pragma once
// The audio encoder registered as "ffmpeg": one FFmpeg encoding context set
// up from the settings map ("audio-codec", the four audio-format keys,
// "output-audio-channel-layout", "audio-bitrate"). Blocks of any format and
// size go through an input buffer that converts them to the codec's format
// and cuts them into frames of the codec's frame size. Packets carry
// timestamps in samples (time base 1/sample rate).

#include "media/ORVPacketQueue.h"
#include "ffmpeg/av_owners.h"
#include "orvane/media/audio_buffer.h"
#include "orvane/media/audio_encoder.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

namespace orvane::media {

class ffmpeg_audio_encoder : public audio_encoder_queue::Impl {
public:
    // Throws audio_encoder_queue::error (null settings, unknown codec),
    // boost::bad_lexical_cast for a missing or bad number.
    explicit ffmpeg_audio_encoder(const boost::shared_ptr<const media_settings>& settings);

    void open() override;
    // Encodes every whole frame the buffer then holds; a null block flushes.
    void send_audio(const block_ptr& block) override;
    // The block's time is not used: timestamps count samples.
    void send_audio(const timed_block_ptr& block) override;
    // Not implemented: throws std::runtime_error and takes nothing.
    void send_audio(const block_ptr& block, int64_t timestamp);
    media_packet_ptr receive_packet() override;
    // Always empty.
    extra_data_ptr get_extra_data() const override { return {}; }
    void* get_private_data() const override { return context_.get(); }
    // A copy of the encoder's format.
    boost::shared_ptr<audio_format> get_audio_format() const override;

private:
    // Sends one frame (flush: whatever remains, or the end of input when
    // nothing does) and collects the packets; true while whole frames may remain.
    bool encodeData(bool flush);

    boost::shared_ptr<AVCodecContext> context_;
    packet_queue packets_;
    audio_convert_ptr input_;
    int64_t next_sample_ = 0;
    const AVCodec* codec_ = nullptr;
    boost::shared_ptr<audio_format> format_;
};

} // namespace orvane::media
