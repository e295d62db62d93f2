/*
 * Describes an opened FFmpeg input through the SDK's info interfaces. The file-level object keeps
 * the format context pointer and reads each answer from it on demand. Each stream's object copies
 * its values from the AVStream once, when create builds it, and derives a duration where the
 * stream has none. Rationals are converted field by field, and the stream's decoder description is
 * built from its codec parameters.
 */
#include "ffmpeg/ORVFFStreamInfo.h"

#include "ffmpeg/ORVFFDecoderInfo.h"
#include "ffmpeg/ORVFFUtils.h"
#include "orvane/encoding.h"

#include <boost/make_shared.hpp>

namespace orvane::media {

namespace {

// Copies an FFmpeg rational into the SDK's type, with numerator and denominator unchanged.
orv_rational_t rational(AVRational value) { return {value.num, value.den}; }

class ff_file_info_general_impl : public file_info_general::Impl {
public:
    // Only borrows the context; every getter reads it again, so answers follow the context as
    // FFmpeg updates it.
    explicit ff_file_info_general_impl(const AVFormatContext* context) : context_(context) {}

    // A context without a url gives an empty name.
    std::string get_file_name() const override { return context_->url ? context_->url : ""; }
    unsigned int get_streams_count() const override { return context_->nb_streams; }
    unsigned int get_chapters_count() const override { return context_->nb_chapters; }
    unsigned int get_programs_count() const override { return context_->nb_programs; }
    std::string get_format_name() const override
    {
        // A missing input format or a missing name gives an empty string.
        return context_->iformat && context_->iformat->name ? context_->iformat->name : "";
    }
    std::string get_format_long_name() const override
    {
        return context_->iformat && context_->iformat->long_name ? context_->iformat->long_name : "";
    }
    // Start time and duration are in AV_TIME_BASE units, which is why get_time_base reports
    // 1/AV_TIME_BASE.
    int64_t get_start_time() const override { return context_->start_time; }
    int64_t get_duration() const override { return context_->duration; }
    int64_t get_file_size() const override { return 0; }
    // FFmpeg's 64-bit bit rate is narrowed to int.
    int get_bit_rate() const override { return static_cast<int>(context_->bit_rate); }
    std::map<std::string, std::string> get_metadata() const override { return {}; }
    orv_rational_t get_time_base() const override { return {1, AV_TIME_BASE}; }

private:
    const AVFormatContext* context_;
};

class ff_stream_info_impl : public stream_info::Impl {
public:
    // Every value is copied here, so later changes to the AVStream are not reflected; the duration
    // falls back to the file's through durationOf.
    ff_stream_info_impl(const AVFormatContext& context, const AVStream& stream)
        : index_(stream.index), id_(stream.id), frame_rate_(rational(stream.r_frame_rate)),
          time_base_(rational(stream.time_base)), start_time_(stream.start_time),
          duration_(durationOf(context, stream)), frames_count_(stream.nb_frames),
          sample_aspect_ratio_(rational(stream.sample_aspect_ratio)), avg_frame_rate_(rational(stream.avg_frame_rate)),
          decoder_info_(create_ff_decoder_info(stream.codecpar))
    {
    }

    int get_index() const override { return index_; }
    int get_id() const override { return id_; }
    orv_rational_t get_frame_rate() const override { return frame_rate_; }
    orv_ts_t get_first_dts() const override { return first_dts_; }
    orv_rational_t get_time_base() const override { return time_base_; }
    orv_ts_t get_start_time() const override { return start_time_; }
    orv_ts_t get_duration() const override { return duration_; }
    std::string get_language() const override { return language_; }
    int64_t get_frames_count() const override { return frames_count_; }
    orv_rational_t get_sample_aspect_ratio() const override { return sample_aspect_ratio_; }
    boost::shared_ptr<const std::map<std::string, std::string>> get_metadata() const override { return metadata_; }
    orv_rational_t get_avg_frame_rate() const override { return avg_frame_rate_; }
    decoder_info_ptr get_decoder_info() const override { return decoder_info_; }

private:
    // Unknown stream durations come from the file's: a 10 s file in a
    // 1/90000 time base gives 900000. Unknown both ways gives 0.
    static orv_ts_t durationOf(const AVFormatContext& context, const AVStream& stream)
    {
        if (stream.duration != AV_NOPTS_VALUE)
            return stream.duration;
        if (context.duration == AV_NOPTS_VALUE || stream.time_base.num == 0)
            return 0;
        // The file's duration is in microseconds, and adding 0.5 rounds to the nearest tick: 2.5 s
        // in a 1/1000 base is 1000 × 2.5 / 1 + 0.5 = 2500.5, truncated to 2500.
        return static_cast<orv_ts_t>(stream.time_base.den * (context.duration / 1000000.0) / stream.time_base.num +
                                     0.5);
    }

    int index_;
    int id_;
    orv_rational_t frame_rate_;
    orv_ts_t first_dts_ = 0;   // no longer public in FFmpeg 5.1
    orv_rational_t time_base_;
    orv_ts_t start_time_;
    orv_ts_t duration_;
    std::string language_;
    int64_t frames_count_;
    orv_rational_t sample_aspect_ratio_;
    boost::shared_ptr<const std::map<std::string, std::string>> metadata_;
    orv_rational_t avg_frame_rate_;
    decoder_info_ptr decoder_info_;
};

} // namespace

ff_file_info_general::ff_file_info_general(const AVFormatContext* context)
    : file_info_general(new ff_file_info_general_impl(context))
{
}

stream_info_ptr ff_stream_info::create(const AVFormatContext* context, const AVStream* stream)
{
    // Both pointers are dereferenced at once to copy the stream's values, so a null one is refused
    // up front.
    if (!context || !stream)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    return stream_info_ptr(new ff_stream_info(new ff_stream_info_impl(*context, *stream)));
}

} // namespace orvane::media
