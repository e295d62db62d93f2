/*
 * Implements an audio decoder on FFmpeg. The constructor fills a codec context from an
 * audio_decoder_info, opens it and wraps it in frame_decoding. decode pushes each packet in, pops
 * every finished frame, copies its samples into an audio buffer of the description's format and
 * hands out everything buffered. decode_timed adds a millisecond position, which is set from the
 * packet's pts when it has one and otherwise advances by each block's duration. reset and restart
 * both flush the decoder.
 */
#include "media/ORVFixedMemoryBuffer.h"
#include "ffmpeg/ORVFFCodec.h"
#include "ffmpeg/ORVFFDecoderInfo.h"
#include "ffmpeg/ORVFFDecoding.h"
#include "ffmpeg/ORVFFUtils.h"
#include "orvane/media/audio_buffer.h"
#include "orvane/orv_log.h"

#include <boost/make_shared.hpp>

#include <cstring>

namespace orvane::media {

namespace {

// The layout FFmpeg gets for the description's mask and channel count; a
// mask naming another count gives way to the default layout of the count.
void setChannelLayout(AVCodecContext& context, int64_t mask, int channels)
{
    // A count of zero or less leaves the context's layout untouched.
    if (channels <= 0)
        return;
    AVChannelLayout layout = orv_av_channel_layout(mask, channels);
    if (layout.nb_channels != channels) {
        // The first layout is released before it is reused, so any channel map it held is freed.
        av_channel_layout_uninit(&layout);
        av_channel_layout_default(&layout, channels);
    }
    // The context's old layout is released before the struct is overwritten; from here the context
    // owns the new one.
    av_channel_layout_uninit(&context.ch_layout);
    context.ch_layout = layout;
}

class ff_audio_decoder_impl : public audio_decoder::Impl {
public:
    explicit ff_audio_decoder_impl(const audio_decoder_info& info)
    {
        // Every field is set before orv_open_ff_decoder, because avcodec_open2 reads them. The
        // context moves into context_ only after opening succeeds.
        AVCodecContextPtr context = orv_create_codec_context();
        orv_apply_decoder_info(*context, info);
        context->sample_rate = info.get_sample_rate();
        setChannelLayout(*context, info.get_channel_layout(), info.get_channels_count());
        context->sample_fmt = static_cast<AVSampleFormat>(info.get_sample_format());
        context->block_align = info.get_sample_align();
        context->bits_per_coded_sample = info.get_bits_per_coded_sample();
        context->bits_per_raw_sample = info.get_bits_per_raw_sample();
        orv_open_ff_decoder(context.get(), info.get_codec_id());
        additional_info_ = orv_codec_names(*context);

        // format_ follows the description, not what the codec picks; store drops frames that
        // differ from it.
        format_ = audio_format::create(&info);
        output_ = audio_buffer::create(audio_buffer::same_format, format_);
        context_ = std::move(context);
        decoding_ = std::make_unique<frame_decoding>(*context_);
    }

    // The flush clears what the decoder holds; position_ is kept.
    void reset() override
    {
        orv_log_record(orv_log_info, "[ff_audio_decoder_impl::reset]");
        decoding_->flush();
    }
    void restart() override { reset(); }

    // Built anew from the context on each call.
    decoder_info_ptr get_decoder_info() const override { return ff_audio_decoder_info::create(context_.get()); }
    boost::shared_ptr<decoder_additional_info> get_additional_info() const override { return additional_info_; }

    audio_data_ptr decode(const media_packet_ptr& packet) override
    {
        if (!packet)
            BOOST_THROW_EXCEPTION(errors::invalid_pointer());
        // A failure drops the rest of the packet: what was completed before
        // it is still handed out.
        decoding_->push(*packet);
        while (AVFramePtr frame = decoding_->pop())
            store(*frame);
        // Takes every sample buffered so far, so each call leaves output_ empty.
        return output_->pop_front(output_->get_samples_count());
    }

    audio_data_timed_ptr decode_timed(const media_packet_ptr& packet) override
    {
        if (!packet)
            BOOST_THROW_EXCEPTION(errors::invalid_pointer());
        if (packet->get_pts() != AV_NOPTS_VALUE) {
            // The packet's own time base: the codec context has none under
            // FFmpeg 5.1, and a hand-made description carries 0/1.
            orv_rational_t tb = packet->get_time_base();
            if (tb.num == 0 || tb.den == 0)
                tb = {context_->time_base.num, context_->time_base.den};
            // If both time bases are unusable, position_ keeps its running value.
            if (tb.den != 0)
                position_ = static_cast<double>(packet->get_pts()) * tb.num / tb.den * 1000;
        }
        audio_data_ptr block = decode(packet);
        const double duration =
            context_->sample_rate != 0 && block ? block->get_samples_count() * 1000.0 / context_->sample_rate : 0.0;
        // The block carries the position before its own duration is added.
        auto timed = boost::make_shared<audio_data_timed>(audio_data_timed{block, duration, position_});
        position_ += duration;
        return timed;
    }

private:
    // Interleaved frames go to the output buffer as they are; planar ones
    // with their planes one after the other (plane 0 first).
    void store(const AVFrame& frame)
    {
        // Empty frames add nothing.
        if (frame.linesize[0] <= 0 || frame.nb_samples <= 0)
            return;
        const int channels = format_->get_channels_count();
        const auto sampleFormat = static_cast<AVSampleFormat>(format_->get_sample_format());
        // A frame whose format or channel count differs from format_ is logged and dropped, not
        // converted.
        if (frame.format != sampleFormat || frame.ch_layout.nb_channels != channels) {
            orv_log_record(orv_log_warning, "[ff_audio_decoder_impl] frame format changed, dropped: ",
                           frame.format, " with ", frame.ch_layout.nb_channels, " channels");
            return;
        }
        int planeSize = 0;
        // With align 1, an interleaved frame gives size and planeSize both equal to the whole
        // frame. A planar frame gives planeSize for one channel: 2 channels of 1024 float samples
        // give planeSize 4096 and size 8192.
        const int size = av_samples_get_buffer_size(&planeSize, channels, frame.nb_samples, sampleFormat, 1);
        if (size <= 0)
            return;
        if (!av_sample_fmt_is_planar(sampleFormat)) {
            output_->push_back_raw(frame.data[0], static_cast<size_t>(planeSize));
            return;
        }
        // The planes are laid side by side in scratch_ so they can be pushed as one block.
        uint8_t* planes = scratch_.get_buffer(static_cast<size_t>(size));
        for (int c = 0; c < channels; ++c)
            std::memcpy(planes + static_cast<ptrdiff_t>(c) * planeSize, frame.extended_data[c],
                        static_cast<size_t>(planeSize));
        output_->push_back_raw(planes, static_cast<size_t>(size));
    }

    AVCodecContextPtr context_;
    audio_format_ptr format_;
    audio_buffer_ptr output_;
    // Start of the next block in milliseconds, used only by decode_timed.
    double position_ = 0;
    utils::fixed_memory_buffer scratch_;
    boost::shared_ptr<decoder_additional_info> additional_info_;
    // Declared after context_, so it is destroyed before the context it was built on.
    std::unique_ptr<frame_decoding> decoding_;
};

class ff_audio_decoder : public audio_decoder {
public:
    explicit ff_audio_decoder(const audio_decoder_info& info) : audio_decoder(new ff_audio_decoder_impl(info)) {}
};

} // namespace

boost::shared_ptr<audio_decoder> create_ff_audio_decoder(const audio_decoder_info& info)
{
    // Throws from the impl's constructor if the codec cannot be found or opened.
    return boost::make_shared<ff_audio_decoder>(info);
}

} // namespace orvane::media
