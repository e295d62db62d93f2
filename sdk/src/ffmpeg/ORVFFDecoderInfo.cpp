/*
 * Builds decoder descriptions from FFmpeg codec contexts, from codec parameters, or from audio
 * values given by hand. valuesOf copies what a description reports into a codec_values snapshot,
 * including its own copies of the extra data and the quantisation matrices, so the description
 * does not depend on its source once built. av_common_info_impl and its video and audio subclasses
 * answer the getters from that snapshot. The ff_* classes hand a new impl to their base,
 * create_ff_decoder_info picks the audio, video or plain kind by codec type, and
 * audio_decoder_info::create wraps audio_decoder_info_simple.
 */
#include "ffmpeg/ORVFFDecoderInfo.h"

#include "ffmpeg/ORVAllocator.h"
#include "ffmpeg/ORVFFCodec.h"
#include "ffmpeg/ORVFFUtils.h"

#include <boost/make_shared.hpp>

#include <vector>

namespace orvane::media {

namespace {

// Every value a description reports, copied once; the copies of the extra
// data and the matrices are owned here.
struct codec_values {
    // Holds the padded copy made by copyExtradata; null when the source had none.
    ffmpeg::av_memory_ptr<uint8_t> extradata;
    // Kept at 0 whenever extradata is null.
    int extradata_size = 0;
    int codec_type = AVMEDIA_TYPE_UNKNOWN;
    orv_codec_id_t codec_id = AV_CODEC_ID_NONE;
    unsigned int codec_tag = 0;
    int profile = 0;
    int level = 0;
    // Stays {0, 1} for descriptions built from codec parameters, which set no time base.
    orv_rational_t time_base{0, 1};
    int64_t bit_rate = 0;
    int64_t rc_max_rate = 0;
    int rc_buffer_size = 0;

    int width = 0;
    int height = 0;
    orv_pixel_format_t pix_fmt = AV_PIX_FMT_NONE;
    int has_b_frames = 0;
    orv_rational_t sample_aspect_ratio{0, 1};
    int ticks_per_frame = 0;
    int refs = 0;
    ffmpeg::av_memory_ptr<uint16_t> intra_matrix;
    ffmpeg::av_memory_ptr<uint16_t> inter_matrix;

    int sample_rate = 0;
    int channels = 0;
    orv_sample_format_t sample_format = orv_sample_fmt_none;
    int block_align = 0;
    int64_t channel_layout = 0;
    int bits_per_coded_sample = 0;
    int bits_per_raw_sample = 0;
};

// Copies num and den into the SDK's rational type.
orv_rational_t rational(AVRational value) { return {value.num, value.den}; }

void copyExtradata(codec_values& values, const uint8_t* data, int size)
{
    uint8_t* copy = nullptr;
    // A negative size counts as 0, which leaves copy null.
    ff_alloc_and_copy(&copy, data, size > 0 ? static_cast<size_t>(size) : 0, AV_INPUT_BUFFER_PADDING_SIZE);
    values.extradata.reset(copy);
    // The size is kept only when a copy was made, so a null source with a positive size reports 0.
    values.extradata_size = copy ? size : 0;
}

codec_values valuesOf(const AVCodecContext& context)
{
    codec_values values;
    copyExtradata(values, context.extradata, context.extradata_size);
    values.codec_type = context.codec_type;
    values.codec_id = context.codec_id;
    values.codec_tag = context.codec_tag;
    values.profile = context.profile;
    values.level = context.level;
    values.time_base = rational(context.time_base);
    values.bit_rate = context.bit_rate;
    values.rc_max_rate = context.rc_max_rate;
    values.rc_buffer_size = context.rc_buffer_size;
    values.width = context.width;
    values.height = context.height;
    values.pix_fmt = context.pix_fmt;
    values.has_b_frames = context.has_b_frames;
    values.sample_aspect_ratio = rational(context.sample_aspect_ratio);
    values.ticks_per_frame = context.ticks_per_frame;
    values.refs = context.refs;
    // Null matrices stay null; the others are copied as 64 entries each.
    values.intra_matrix.reset(orv_copy_matrix(context.intra_matrix));
    values.inter_matrix.reset(orv_copy_matrix(context.inter_matrix));
    values.sample_rate = context.sample_rate;
    values.channels = context.ch_layout.nb_channels;
    values.sample_format = static_cast<orv_sample_format_t>(context.sample_fmt);
    values.block_align = context.block_align;
    values.channel_layout = orv_channel_mask(context.ch_layout);
    values.bits_per_coded_sample = context.bits_per_coded_sample;
    values.bits_per_raw_sample = context.bits_per_raw_sample;
    return values;
}

// Codec parameters set no time base, rate-control fields, ticks, reference count or matrices, so
// those keep their defaults.
codec_values valuesOf(const AVCodecParameters& parameters)
{
    codec_values values;
    copyExtradata(values, parameters.extradata, parameters.extradata_size);
    values.codec_type = parameters.codec_type;
    values.codec_id = parameters.codec_id;
    values.codec_tag = parameters.codec_tag;
    values.profile = parameters.profile;
    values.level = parameters.level;
    values.bit_rate = parameters.bit_rate;
    values.width = parameters.width;
    values.height = parameters.height;
    values.sample_aspect_ratio = rational(parameters.sample_aspect_ratio);
    // The parameters' video delay stands in for has_b_frames.
    values.has_b_frames = parameters.video_delay;
    values.sample_rate = parameters.sample_rate;
    values.channels = parameters.ch_layout.nb_channels;
    values.block_align = parameters.block_align;
    values.channel_layout = orv_channel_mask(parameters.ch_layout);
    values.bits_per_coded_sample = parameters.bits_per_coded_sample;
    values.bits_per_raw_sample = parameters.bits_per_raw_sample;
    // format holds the pixel format for video and the sample format for audio; other types leave
    // both at none.
    if (parameters.codec_type == AVMEDIA_TYPE_VIDEO)
        values.pix_fmt = parameters.format;
    else if (parameters.codec_type == AVMEDIA_TYPE_AUDIO)
        values.sample_format = static_cast<orv_sample_format_t>(parameters.format);
    return values;
}

template <typename Source>
codec_values checkedValues(const Source* source)
{
    // A null source throws invalid_pointer, so no description is made.
    if (!source)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    return valuesOf(*source);
}

// The rows every description shares.
template <typename Interface>
class av_common_info_impl : public Interface {
public:
    // Takes the snapshot by value and moves it in.
    explicit av_common_info_impl(codec_values values) : values_(std::move(values)) {}

    // Points into the snapshot, so it lives as long as this impl.
    const uint8_t* get_extradata() const override { return values_.extradata.get(); }
    int get_extradata_size() const override { return values_.extradata_size; }
    // No codec name or base is kept; these report empty and 0.
    std::string get_codec_name() const override { return {}; }
    int get_codec_base() const override { return 0; }
    int get_codec_type() const override { return values_.codec_type; }
    orv_codec_id_t get_codec_id() const override { return values_.codec_id; }
    unsigned int get_codec_tag() const override { return values_.codec_tag; }
    int get_profile() const override { return values_.profile; }
    int get_level() const override { return values_.level; }
    // The 64-bit bit_rate, like rc_max_rate below, is narrowed to the interface's int.
    int get_bit_rate() const override { return static_cast<int>(values_.bit_rate); }
    orv_rational_t get_time_base() const override { return values_.time_base; }
    int get_rc_max_rate() const override { return static_cast<int>(values_.rc_max_rate); }
    int get_rc_buffer_size() const override { return values_.rc_buffer_size; }

protected:
    codec_values values_;
};

using av_decoder_info_impl = av_common_info_impl<decoder_info::Impl>;

// Adds the video getters; the matrices it returns are the snapshot's own copies, null when the
// source had none.
class av_video_decoder_info_impl : public av_common_info_impl<video_decoder_info::Impl> {
public:
    using av_common_info_impl::av_common_info_impl;

    int get_width() const override { return values_.width; }
    int get_height() const override { return values_.height; }
    orv_pixel_format_t get_pix_fmt() const override { return values_.pix_fmt; }
    // Any nonzero delay counts as having B-frames.
    bool has_b_frames() const override { return values_.has_b_frames != 0; }
    orv_rational_t get_sample_aspect_ratio() const override { return values_.sample_aspect_ratio; }
    const uint16_t* get_intra_matrix() const override { return values_.intra_matrix.get(); }
    const uint16_t* get_inter_matrix() const override { return values_.inter_matrix.get(); }
    int get_reference_frames() const override { return values_.refs; }
    int get_ticks_per_frame() const override { return values_.ticks_per_frame; }
};

// Adds the audio getters; the channel count and the mask both come from the source's channel
// layout.
class av_audio_decoder_info_impl : public av_common_info_impl<audio_decoder_info::Impl> {
public:
    using av_common_info_impl::av_common_info_impl;

    int get_sample_rate() const override { return values_.sample_rate; }
    int get_channels_count() const override { return values_.channels; }
    orv_sample_format_t get_sample_format() const override { return values_.sample_format; }
    int get_block_align() const override { return values_.block_align; }
    int64_t get_channel_layout() const override { return values_.channel_layout; }
    int get_bits_per_coded_sample() const override { return values_.bits_per_coded_sample; }
    int get_bits_per_raw_sample() const override { return values_.bits_per_raw_sample; }
};

// A description made by hand for an audio codec.
class audio_decoder_info_simple : public audio_decoder_info::Impl {
public:
    // Only codec id, rate, channel count and extra data come from the caller; every other getter
    // returns a fixed value, with samples reported as s16.
    audio_decoder_info_simple(orv_codec_id_t codec_id, int sample_rate, int channels, const uint8_t* extradata,
                              int size)
        : codec_id_(codec_id), sample_rate_(sample_rate), channels_(channels)
    {
        // The bytes are copied, so the caller's buffer may be freed afterwards; a null pointer or
        // a size of 0 or less stores none.
        if (extradata && size > 0)
            extradata_.assign(extradata, extradata + size);
    }

    // Empty data reports null rather than a pointer into an empty vector.
    const uint8_t* get_extradata() const override { return extradata_.empty() ? nullptr : extradata_.data(); }
    int get_extradata_size() const override { return static_cast<int>(extradata_.size()); }
    std::string get_codec_name() const override { return {}; }
    int get_codec_base() const override { return codec_base_; }
    int get_codec_type() const override { return codec_type_; }
    orv_codec_id_t get_codec_id() const override { return codec_id_; }
    unsigned int get_codec_tag() const override { return 0; }
    int get_profile() const override { return 0; }
    int get_level() const override { return 0; }
    int get_bit_rate() const override { return 0; }
    orv_rational_t get_time_base() const override { return {0, 1}; }
    int get_rc_max_rate() const override { return 0; }
    int get_rc_buffer_size() const override { return 0; }
    int get_sample_rate() const override { return sample_rate_; }
    int get_channels_count() const override { return channels_; }
    orv_sample_format_t get_sample_format() const override { return orv_sample_fmt_s16; }
    int get_block_align() const override { return 0; }
    int64_t get_channel_layout() const override { return 0; }
    int get_bits_per_coded_sample() const override { return 0; }
    int get_bits_per_raw_sample() const override { return 0; }

private:
    int codec_type_ = orv_media_type_audio;
    int codec_base_ = 0;
    orv_codec_id_t codec_id_;
    int sample_rate_;
    int channels_;
    std::vector<uint8_t> extradata_;
};

} // namespace

// Each description deletes the impl its constructor received.
decoder_info::~decoder_info() { delete impl_; }

// A null context throws invalid_pointer through checkedValues.
ff_decoder_info::ff_decoder_info(const AVCodecContext* context)
    : decoder_info(new av_decoder_info_impl(checkedValues(context)))
{
}
ff_decoder_info::ff_decoder_info(const AVCodecParameters* parameters)
    : decoder_info(new av_decoder_info_impl(checkedValues(parameters)))
{
}
ff_decoder_info::~ff_decoder_info() = default;

// Follows the constructor's null rule.
boost::shared_ptr<ff_decoder_info> ff_decoder_info::create(const AVCodecContext* context)
{
    return boost::make_shared<ff_decoder_info>(context);
}

ff_video_decoder_info::ff_video_decoder_info(const AVCodecContext* context)
    : video_decoder_info(new av_video_decoder_info_impl(checkedValues(context)))
{
}
ff_video_decoder_info::ff_video_decoder_info(const AVCodecParameters* parameters)
    : video_decoder_info(new av_video_decoder_info_impl(checkedValues(parameters)))
{
}
ff_video_decoder_info::~ff_video_decoder_info() = default;

boost::shared_ptr<ff_video_decoder_info> ff_video_decoder_info::create(const AVCodecContext* context)
{
    return boost::make_shared<ff_video_decoder_info>(context);
}

namespace {
// Unlike checkedValues, a null context here throws invalid_argument; the parameters constructor
// still goes through checkedValues and throws invalid_pointer.
codec_values audioValues(const AVCodecContext* context)
{
    if (!context)
        BOOST_THROW_EXCEPTION(errors::invalid_argument());
    return valuesOf(*context);
}
} // namespace

ff_audio_decoder_info::ff_audio_decoder_info(const AVCodecContext* context)
    : audio_decoder_info(new av_audio_decoder_info_impl(audioValues(context)))
{
}
ff_audio_decoder_info::ff_audio_decoder_info(const AVCodecParameters* parameters)
    : audio_decoder_info(new av_audio_decoder_info_impl(checkedValues(parameters)))
{
}
ff_audio_decoder_info::~ff_audio_decoder_info() = default;

boost::shared_ptr<ff_audio_decoder_info> ff_audio_decoder_info::create(const AVCodecContext* context)
{
    return boost::make_shared<ff_audio_decoder_info>(context);
}

namespace {
template <typename Source>
decoder_info_ptr createByType(const Source* source, AVMediaType type)
{
    // Null is rejected before anything is built; the callers pass unknown as the type for null
    // only to reach this check.
    if (!source)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    // Audio and video get their subclasses; any other type, unknown included, gets the plain
    // description with only the shared getters.
    if (type == AVMEDIA_TYPE_AUDIO)
        return boost::make_shared<ff_audio_decoder_info>(source);
    if (type == AVMEDIA_TYPE_VIDEO)
        return boost::make_shared<ff_video_decoder_info>(source);
    return boost::make_shared<ff_decoder_info>(source);
}
} // namespace

decoder_info_ptr create_ff_decoder_info(const AVCodecContext* context)
{
    return createByType(context, context ? context->codec_type : AVMEDIA_TYPE_UNKNOWN);
}

decoder_info_ptr create_ff_decoder_info(const AVCodecParameters* parameters)
{
    return createByType(parameters, parameters ? parameters->codec_type : AVMEDIA_TYPE_UNKNOWN);
}

boost::shared_ptr<audio_decoder_info> audio_decoder_info::create(orv_codec_id_t codec_id, int sample_rate,
                                                                 int channels, const uint8_t* extradata,
                                                                 int extradata_size)
{
    // made only forwards the impl to audio_decoder_info's constructor, so make_shared has a
    // concrete type to build.
    struct made : audio_decoder_info {
        explicit made(Impl* impl) : audio_decoder_info(impl) {}
    };
    return boost::make_shared<made>(
        new audio_decoder_info_simple(codec_id, sample_rate, channels, extradata, extradata_size));
}

} // namespace orvane::media
