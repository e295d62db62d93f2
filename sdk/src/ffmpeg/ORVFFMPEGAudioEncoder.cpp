/*
 * Sets up an FFmpeg audio encoding context from the settings, choosing a sample format, rate and
 * channel layout the codec lists, and encodes converted sample blocks into a packet queue. The
 * constructor builds the context and a converter from the input format to the encoder's format;
 * FFmpeg needs open to run before anything is sent. send_audio buffers a block and calls
 * encodeData until no whole frame remains, or once with flush for a null block. encodeData stamps
 * each frame with a running sample count and collects the packets, which receive_packet hands out
 * one at a time.
 */
#include "ffmpeg/ORVFFMPEGAudioEncoder.h"

#include "ffmpeg/ORVFFEncoderContext.h"
#include "ffmpeg/ORVFFUtils.h"
#include "orvane/media/audio_data.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/media_settings.h"
#include "orvane/media/settings_keys.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include <cstdlib>
#include <stdexcept>

namespace orvane::media {

namespace {


// The requested format when the codec lists it, else the first listed
// format that is its planar or packed counterpart, else the first listed.
AVSampleFormat choose_sample_format(const AVCodec* codec, AVSampleFormat wanted)
{
    // A null list, or one that starts with the end marker, gives AV_SAMPLE_FMT_NONE instead of a
    // choice.
    const AVSampleFormat* formats = codec->sample_fmts;
    if (!formats || formats[0] == AV_SAMPLE_FMT_NONE)
        return AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat* f = formats; *f != AV_SAMPLE_FMT_NONE; ++f)
        if (*f == wanted)
            return wanted;
    if (wanted != AV_SAMPLE_FMT_NONE) {
        // For example, a request for planar float (fltp) accepts packed float (flt) when only that
        // one is listed.
        const AVSampleFormat counterpart =
            av_sample_fmt_is_planar(wanted) ? av_get_packed_sample_fmt(wanted) : av_get_planar_sample_fmt(wanted);
        for (const AVSampleFormat* f = formats; *f != AV_SAMPLE_FMT_NONE; ++f)
            if (*f == counterpart)
                return counterpart;
    }
    return formats[0];
}

// The listed rate nearest to the request, the earlier one on a tie.
int choose_sample_rate(const AVCodec* codec, int wanted)
{
    const int* rates = codec->supported_samplerates;
    // Without a list the requested rate is kept unchanged.
    if (!rates)
        return wanted;
    int best = rates[0];
    // Example: 22050 against {44100, 48000, 32000} gives distances 22050, 25950 and 9950, so 32000
    // wins; the strict comparison keeps the earlier rate on a tie.
    for (const int* r = rates; *r != 0; ++r)
        if (std::abs(wanted - *r) < std::abs(wanted - best))
            best = *r;
    return best;
}

bool codec_lists_layout(const AVCodec* codec, int64_t mask)
{
    // The list ends at an entry with zero channels; the caller checks that the list exists.
    for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels != 0; ++l)
        if (orv_channel_mask(*l) == mask)
            return true;
    return false;
}

// The channel mask of the encoder; 0 leaves the layout to the channel count.
int64_t choose_channel_layout(const AVCodec* codec, const media_settings& settings)
{
    // A nonzero forced mask is used even when the codec does not list it.
    if (const int forced = settings.get_param_or<int>("output-audio-channel-layout", 0); forced != 0)
        return forced;
    if (codec->ch_layouts) {
        const auto requested = static_cast<int32_t>(settings.get_param<int64_t>(audio_format::optChannelLayout));
        // A requested mask the codec does not list falls back to stereo.
        return codec_lists_layout(codec, requested) ? requested : AV_CH_LAYOUT_STEREO;
    }
    const auto layout =
        audio_channel_layout::layout_from_channels_count(settings.get_param<int>(audio_format::optChannelsCount));
    // Counts above 8 have no named layout: FFmpeg's default for the count.
    return layout > 0 ? layout : 0;
}

} // namespace

ffmpeg_audio_encoder::ffmpeg_audio_encoder(const boost::shared_ptr<const media_settings>& settings)
{
    if (!settings)
        BOOST_THROW_EXCEPTION(audio_encoder_queue::error("invalid settings"));
    const AVCodec* codec = avcodec_find_encoder_by_name(settings->get_param(keys::kAudioCodec).c_str());
    if (!codec)
        BOOST_THROW_EXCEPTION(audio_encoder_queue::error("could't find codec")
                              << boost::errinfo_api_function("avcodec_find_encoder_by_name"));
    // Owned from here, so every later throw frees it.
    ffmpeg::codec_context_ptr context = alloc_encoder_context<audio_encoder_queue::error>(codec);
    AVCodecContext* c = context.get();
    // Lets FFmpeg open encoders marked experimental too.
    c->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    c->codec_type = AVMEDIA_TYPE_AUDIO;
    c->sample_fmt = choose_sample_format(
        codec, static_cast<AVSampleFormat>(audio_sample_format(settings->get_param(audio_format::optSampleFormat))));
    c->sample_rate = choose_sample_rate(
        codec, static_cast<int>(settings->get_param<unsigned int>(audio_format::optSampleRate)));
    const int64_t mask = choose_channel_layout(codec, *settings);
    // Releases whatever the context's default layout holds before the assignment below overwrites
    // it.
    av_channel_layout_uninit(&c->ch_layout);
    // With mask 0 the layout follows the channel count, which is 2 when the key is absent.
    c->ch_layout = orv_av_channel_layout(mask, settings->get_param_or<int>(audio_format::optChannelsCount, 2));
    // The bit rate is set only when the key has text; otherwise the context keeps its default.
    if (!settings->get_param(keys::kAudioBitrate).empty())
        c->bit_rate = settings->get_param<int>(keys::kAudioBitrate);
    // One tick per sample, so a pts that counts samples fits directly; at 48000 Hz a 1024-sample
    // frame advances 1024 ticks.
    c->time_base = AVRational{1, c->sample_rate};

    const auto inputFormat = audio_format::create(settings);
    // Built from the context's fields, so the format reflects the choices above rather than the
    // request.
    format_ = audio_format::create(c->sample_rate, static_cast<orv_sample_format_t>(c->sample_fmt),
                                   c->ch_layout.nb_channels, orv_channel_mask(c->ch_layout));
    input_ = audio_convert_utils::create_resample_convert(format_, inputFormat);

    codec_ = codec;
    // Ownership passes to the member only after every step that could throw has run.
    context_.reset(context.release(), ffmpeg::codec_context_free());
}

void ffmpeg_audio_encoder::open() { open_encoder<audio_encoder_queue::error>(context_.get(), codec_); }

void ffmpeg_audio_encoder::send_audio(const block_ptr& block)
{
    if (block)
        input_->push_back(block.get());
    const bool flush = !block;
    // Without flush the loop stops once fewer samples than a frame remain; with flush encodeData
    // returns false after its single call.
    while (encodeData(flush)) {
    }
}

void ffmpeg_audio_encoder::send_audio(const timed_block_ptr& block)
{
    send_audio(block ? block_ptr(block->data) : block_ptr());
}

void ffmpeg_audio_encoder::send_audio(const block_ptr&, int64_t)
{
    BOOST_THROW_EXCEPTION(std::runtime_error("Not implemented"));
}

media_packet_ptr ffmpeg_audio_encoder::receive_packet() { return packets_.pop(); }

boost::shared_ptr<audio_format> ffmpeg_audio_encoder::get_audio_format() const { return audio_format::create(format_); }

bool ffmpeg_audio_encoder::encodeData(bool flush)
{
    AVCodecContext* c = context_.get();
    // A frame size of 0 marks a codec that accepts frames of any length.
    const int frameSize = c->frame_size;
    const int available = input_->get_samples_count();
    int samples = available;
    // Example: frame size 1024 with 1500 buffered sends 1024 samples and returns true; the next
    // call sees 476 and returns false; a later flush sends those 476 as one short frame.
    if (!flush) {
        if ((frameSize != 0 && available < frameSize) || (frameSize == 0 && available == 0))
            return false;
        // Codecs without a fixed frame size take everything held.
        if (frameSize != 0)
            samples = frameSize;
    }
    // Bytes expected for these samples without alignment padding; a negative FFmpeg error becomes
    // 0.
    const int size = std::max(0, av_samples_get_buffer_size(nullptr, c->ch_layout.nb_channels, samples,
                                                            c->sample_fmt, 1));
    const audio_data_ptr block = input_->pop_front(samples);
    // The block must hold exactly that many bytes; any other size throws.
    if (block && block->get_raw_size() != size)
        BOOST_THROW_EXCEPTION(errors::unexpected());

    // Without samples there is no frame: the null frame ends the input.
    ffmpeg::frame_ptr frame;
    if (samples >= 1) {
        frame = ffmpeg::alloc_frame();
        frame->nb_samples = samples;
        frame->sample_rate = c->sample_rate;
        frame->format = c->sample_fmt;
        if (const int rc = av_channel_layout_copy(&frame->ch_layout, &c->ch_layout); rc < 0)
            BOOST_THROW_EXCEPTION(audio_encoder_queue::error("failed")
                                  << boost::errinfo_errno(-rc) << boost::errinfo_api_function("av_channel_layout_copy"));
        // The planes point into the block; avcodec_send_frame copies a frame
        // it does not own before it returns.
        const int rc = avcodec_fill_audio_frame(frame.get(), c->ch_layout.nb_channels, c->sample_fmt,
                                                const_cast<uint8_t*>(block->get_raw_data()), block->get_raw_size(), 1);
        if (rc < 0)
            BOOST_THROW_EXCEPTION(audio_encoder_queue::error("failed")
                                  << boost::errinfo_errno(-rc)
                                  << boost::errinfo_api_function("avcodec_fill_audio_frame"));
        // pts counts samples from the first frame, matching the 1/sample-rate time base: frames of
        // 1024 get pts 0, 1024, 2048.
        frame->pts = next_sample_;
        next_sample_ += samples;
    }

    const int rc = avcodec_send_frame(c, frame.get());
    // A flush after the end of input is refused (AVERROR_EOF) and changes nothing.
    if (rc < 0 && !flush)
        BOOST_THROW_EXCEPTION(audio_encoder_queue::error("failed")
                              << boost::errinfo_errno(-rc) << boost::errinfo_api_function("avcodec_send_frame"));
    receive_encoded_packets<audio_encoder_queue::error>(c, orv_media_type_audio, "failed", packets_);
    // A flush always ends the caller's loop after this one call.
    return !flush;
}

} // namespace orvane::media
