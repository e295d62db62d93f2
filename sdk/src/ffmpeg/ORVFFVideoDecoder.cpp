/*
 * Decodes video packets with an FFmpeg codec context set up from a stream's decoder description.
 * Each packet goes through frame_decoding, which may yield a frame or nothing yet; a frame with
 * data is deep-copied into the SDK's video_data. decode_timed also works out position and duration
 * in milliseconds. It keeps the previous position between calls until reset clears it along with
 * the decoder's buffered frames.
 */
#include "ffmpeg/ORVFFCodec.h"
#include "ffmpeg/ORVFFDecoderInfo.h"
#include "ffmpeg/ORVFFDecoding.h"
#include "ffmpeg/ORVFFUtils.h"
#include "ffmpeg/ORVFFVideoData.h"

#include <boost/make_shared.hpp>

namespace orvane::media {

namespace {

double seconds(int64_t units, orv_rational_t time_base)
{
    // A zero denominator gives 0 seconds rather than dividing by zero.
    return time_base.den == 0 ? 0.0 : static_cast<double>(units) * time_base.num / time_base.den;
}

class ff_video_decoder_impl : public video_decoder::Impl {
public:
    explicit ff_video_decoder_impl(const video_decoder_info& info)
    {
        AVCodecContextPtr context = orv_create_codec_context();
        orv_apply_decoder_info(*context, info);
        context->inter_matrix = orv_copy_matrix(info.get_inter_matrix());
        context->intra_matrix = orv_copy_matrix(info.get_intra_matrix());
        context->width = info.get_width();
        context->height = info.get_height();
        context->pix_fmt = static_cast<AVPixelFormat>(info.get_pix_fmt());
        context->sample_aspect_ratio = {info.get_sample_aspect_ratio().num, info.get_sample_aspect_ratio().den};
        context->has_b_frames = info.has_b_frames() ? 1 : 0;
        // A stream's description carries 0 for these (FFmpeg 5.1 streams
        // have no codec context): keep the codec's own defaults then.
        if (info.get_reference_frames() > 0)
            context->refs = info.get_reference_frames();
        if (info.get_ticks_per_frame() > 0)
            context->ticks_per_frame = info.get_ticks_per_frame();
        orv_open_ff_decoder(context.get(), info.get_codec_id());
        additional_info_ = orv_codec_names(*context);
        context_ = std::move(context);
        // decoding_ is built on *context_ only once context_ holds it; being declared last, it is
        // destroyed before the context.
        decoding_ = std::make_unique<frame_decoding>(*context_);
    }

    void reset() override
    {
        // Forgetting the last position makes the first picture after a reset take its duration
        // from the frame rate, not from a gap across the seek.
        has_previous_ = false;
        previous_position_ = 0;
        decoding_->flush();
    }

    decoder_info_ptr get_decoder_info() const override
    {
        return ff_video_decoder_info::create(context_.get());
    }
    boost::shared_ptr<decoder_additional_info> get_additional_info() const override { return additional_info_; }

    video_data_ptr decode(const media_packet_ptr& packet) override
    {
        AVFramePtr frame = nextFrame(packet);
        return frame ? picture(frame) : nullptr;
    }

    video_data_timed_ptr decode_timed(const media_packet_ptr& packet) override
    {
        AVFramePtr frame = nextFrame(packet);
        if (!frame)
            return nullptr;
        video_data_ptr copy = picture(frame);
        if (!copy)
            return nullptr;

        // The picture is placed at the decoding time stamp of the packet just
        // decoded: positions rise steadily, lagging the presentation order
        // by the decoder's delay.
        int64_t ts = 0;
        // Example: dts 3600 in a 1/90000 base gives position 0.04 s. At 25/1 fps the first picture
        // lasts 0.04 s; later ones last the gap to the previous position, and a packet duration
        // overrides both. repeat_pict 1 adds half, giving 0.06 s, returned as 60 ms at position 40
        // ms.
        if (packet->get_dts() != AV_NOPTS_VALUE)
            ts = packet->get_dts();
        else if (frame->pts != AV_NOPTS_VALUE)
            ts = frame->pts;   // the pts of the packet that began the picture
        const orv_rational_t rate = packet->get_frame_rate();
        double duration = rate.num == 0 ? 0.0 : static_cast<double>(rate.den) / rate.num;
        const double position = seconds(ts, packet->get_time_base());
        if (has_previous_)
            duration = position - previous_position_;
        previous_position_ = position;
        has_previous_ = true;
        if (packet->get_duration() > 0)
            duration = seconds(packet->get_duration(), packet->get_time_base());
        // repeat_pict counts extra half-frames, so each one adds half the duration.
        duration += 0.5 * duration * frame->repeat_pict;
        return boost::make_shared<video_data_timed>(video_data_timed{copy, duration * 1000, position * 1000});
    }

private:
    AVFramePtr nextFrame(const media_packet_ptr& packet)
    {
        if (!packet)
            BOOST_THROW_EXCEPTION(errors::invalid_pointer());
        // A failed push throws decode_error carrying FFmpeg's error number.
        if (const int rc = decoding_->push(*packet); rc < 0)
            BOOST_THROW_EXCEPTION(decoder::decode_error() << boost::errinfo_errno(-rc)
                                                          << boost::errinfo_api_function("avcodec_decode_video"));
        // A null result means no picture this time, and decode and decode_timed then return null.
        return decoding_->pop();
    }

    // A deep copy, so the picture no longer depends on FFmpeg's buffers.
    static video_data_ptr picture(const AVFramePtr& frame)
    {
        // A frame without a first plane has no picture to copy.
        if (!frame->data[0])
            return nullptr;
        ff_video_data decoded(frame, frame->width, frame->height, frame->format);
        return decoded.duplicate();
    }

    AVCodecContextPtr context_;
    boost::shared_ptr<decoder_additional_info> additional_info_;
    bool has_previous_ = false;
    double previous_position_ = 0;
    std::unique_ptr<frame_decoding> decoding_;
};

class ff_video_decoder : public video_decoder {
public:
    explicit ff_video_decoder(const video_decoder_info& info) : video_decoder(new ff_video_decoder_impl(info)) {}
};

} // namespace

video_decoder_ptr create_ff_video_decoder(const video_decoder_info& info)
{
    return boost::make_shared<ff_video_decoder>(info);
}

} // namespace orvane::media
