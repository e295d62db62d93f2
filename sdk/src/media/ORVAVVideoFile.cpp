/*
 * Opens a media file through a splitter, takes the first video stream and the first audio stream
 * it finds, and exposes them as a video_source and an audio_source that both forward into one
 * shared av_video_file_impl. Reading is pull-driven: whenever a stream's queue runs dry,
 * read_next_packet demuxes the next packet of the file and files it under its stream, so packets
 * for the other stream wait in their own queue. Video packets are decoded and rescaled to a fixed
 * width, and audio is decoded and resampled to 44100 Hz stereo signed 16-bit. Seeking, reading and
 * switching streams on or off all take one recursive mutex.
 */
#include "media/ORVDemuxedReading.h"
#include "orvane/media/av_video_file.h"
#include "orvane/media/picture_convert.h"
#include "orvane/media/video_data.h"
#include "orvane/media/video_format.h"

#include <boost/make_shared.hpp>

#include <memory>
#include <mutex>

namespace orvane::media {

namespace {

// Every picture is scaled to this width, and open_video derives the height from it. For example,
// 1920x1080 gives 640x360.
constexpr int outputWidth = 640;
constexpr orv_pixel_format_t outputPixelFormat = 2;   // RGB24
// Passed to picture_convert_creator as its scaling mode.
constexpr int bicubicScaling = 4;                     // SWS_BICUBIC

class av_video_file_impl;

// Thin adapter: each override forwards to the owning impl. The impl owns it through video_source_,
// so it never outlives its owner.
class av_video_file_video_source : public video_source {
public:
    explicit av_video_file_video_source(av_video_file_impl* owner) : owner_(owner) {}

    double get_duration() const override;
    double get_current_pos() const override;
    double skip(double length) override;
    bool enabled() const override;
    void enabled(bool on) override;
    video_data_timed_ptr read_video() override;
    boost::shared_ptr<video_format> get_video_format() const override;
    double get_frame_rate() const override;

private:
    av_video_file_impl* owner_;
};

// Thin adapter for audio, built the same way as the video one and owned by the impl through
// audio_source_.
class av_video_file_audio_source : public audio_source {
public:
    explicit av_video_file_audio_source(av_video_file_impl* owner) : owner_(owner) {}

    double get_duration() const override;
    double get_current_pos() const override;
    double skip(double length) override;
    bool enabled() const override;
    void enabled(bool on) override;
    audio_data_timed_ptr read_audio(double length) override;
    boost::shared_ptr<audio_format> get_audio_format() const override;

private:
    av_video_file_impl* owner_;
};

class av_video_file_impl : public av_source::Impl {
public:
    // Scans every stream but opens at most one of each type. open_video throws for a picture width
    // of zero or less. If there is no stream of a type, its source pointer stays null.
    explicit av_video_file_impl(const char* path) : splitter_(media_splitter_creator::create(path))
    {
        const unsigned int count = splitter_->get_file_info()->get_streams_count();
        stream_info_ptr videoStream;
        stream_info_ptr audioStream;
        for (unsigned int i = 0; i < count; ++i) {
            stream_info_ptr stream = splitter_->get_stream_info(i);
            const int type = stream->get_decoder_info()->get_codec_type();
            // The `!videoStream` test keeps the first match. Packets of any later video or audio
            // stream carry another index, so read_next_packet drops them.
            if (type == orv_media_type_video && !videoStream)
                videoStream = stream;
            else if (type == orv_media_type_audio && !audioStream)
                audioStream = stream;
        }
        if (videoStream)
            open_video(*videoStream);
        if (audioStream)
            open_audio(*audioStream);
    }

    // Null when the file had no video stream, and audio() is null likewise.
    video_source* video() override { return video_source_.get(); }
    audio_source* audio() override { return audio_source_.get(); }
    void apply_settings(boost::shared_ptr<media_settings>) override {}

    // The position is in milliseconds. It is turned into seconds and then into time-base units, so
    // with a time base of 1/90000 a position of 1500 gives a seek to 135000.
    void seek(double position) override
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        video_packets_.clear();
        audio_packets_.clear();
        // The queued packets, the converter's contents and the decoders' state all belong to the
        // old position, so each is cleared before the splitter moves.
        if (audio_converter_)
            drain(*audio_converter_);
        // Pictures and samples the codecs still hold belong to the old place.
        if (video_decoder_)
            video_decoder_->reset();
        if (audio_decoder_)
            audio_decoder_->reset();
        const orv_rational_t tb = splitter_->get_file_info()->get_time_base();
        splitter_->seek(static_cast<int64_t>(tb.den * (position / 1000) / tb.num));
        // Audio position takes the requested value at once. video_position_ changes only when the
        // next picture is decoded.
        audio_position_ = position;
        // After a read has hit the end of the file, this lets read_next_packet pull from the
        // splitter again.
        end_ = false;
    }

    // Returns null when video is off or no more packets come. Otherwise it keeps feeding packets
    // until the decoder yields a picture.
    video_data_timed_ptr read_video()
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!video_enabled_)
            return nullptr;
        for (;;) {
            media_packet_ptr packet = take_packet(video_packets_, [this] { return read_next_packet(); });
            if (!packet)
                return nullptr;
            video_data_timed_ptr decoded = video_decoder_->decode_timed(packet);
            if (!decoded)
                continue;   // the decoder needs more packets for a picture
            video_position_ = decoded->position;
            // A new frame carrying the converted picture but the decoder's own duration and
            // position.
            return boost::make_shared<video_data_timed>(
                video_data_timed{picture_convert_->convert(decoded->data), decoded->duration, decoded->position});
        }
    }

    // Reads and discards frames until their summed durations reach `length`. With 40 ms frames and
    // a length of 100, it reads three frames (sums 40, 80, 120). The mutex is recursive because
    // read_video locks it again.
    double skip_video(double length)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (double skipped = 0; length > skipped;) {
            video_data_timed_ptr frame = read_video();
            if (!frame)
                break;
            skipped += frame->duration;
        }
        return video_position_;
    }

    // The nested lambda takes the next audio packet, refilling the queue from the file through
    // read_next_packet when needed.
    audio_data_timed_ptr read_audio(double length)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!audio_enabled_)
            return nullptr;
        return read_converted_audio(
            *audio_converter_, *audio_decoder_,
            [this] { return take_packet(audio_packets_, [this] { return read_next_packet(); }); }, length,
            audio_position_);
    }

    // Switching a stream back on starts it from the packets demuxed after that moment.
    void enable_video(bool on)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        // Reset happens only on an off-to-on switch. While a stream is off its packets are
        // dropped, so whatever is queued or held by the decoder predates the switch.
        if (on && !video_enabled_) {
            video_decoder_->reset();
            video_packets_.clear();
        }
        video_enabled_ = on;
    }
    void enable_audio(bool on)
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (on && !audio_enabled_) {
            audio_decoder_->reset();
            audio_packets_.clear();
        }
        audio_enabled_ = on;
    }

    double get_video_duration() const { return video_duration_; }
    double get_audio_duration() const { return audio_duration_; }

private:
    friend class av_video_file_video_source;
    friend class av_video_file_audio_source;

    // Frame rate is 0 when the stream reports a zero denominator. The width check runs before any
    // decoder or converter is created.
    void open_video(const stream_info& stream)
    {
        const orv_rational_t rate = stream.get_frame_rate();
        frame_rate_ = rate.den == 0 ? 0.0 : static_cast<double>(rate.num) / rate.den;
        const auto info = boost::dynamic_pointer_cast<video_decoder_info>(stream.get_decoder_info());
        const int width = info->get_width();
        const int height = info->get_height();
        if (width <= 0)
            BOOST_THROW_EXCEPTION(errors::failure("video stream without a picture width"));
        video_decoder_ = video_decoder_creator::create(info.get());
        // Keeps the aspect ratio. The cast truncates, so 1280x721 gives 360.
        const int outputHeight = static_cast<int>(height * (static_cast<double>(outputWidth) / width));
        video_format_ = video_format::create(outputWidth, outputHeight, outputPixelFormat);
        picture_convert_ = picture_convert_creator::create(width, height, info->get_pix_fmt(), outputWidth,
                                                           outputHeight, outputPixelFormat, bicubicScaling);
        video_duration_ = stream_duration_ms(stream);
        video_index_ = stream.get_index();
        video_source_ = std::make_unique<av_video_file_video_source>(this);
        video_enabled_ = true;
    }

    void open_audio(const stream_info& stream)
    {
        const auto info = boost::dynamic_pointer_cast<audio_decoder_info>(stream.get_decoder_info());
        audio_decoder_ = audio_decoder::create(info.get());
        const audio_format_ptr decoderFormat = audio_format::create(info.get());
        // Output format is fixed whatever the stream carries. create_resample_convert uses a plain
        // pass-through buffer only when the decoder already produces exactly this format.
        audio_format_ = audio_format::create(44100, orv_sample_fmt_s16, 2, audio_channel_layout::stereo);
        audio_converter_ = audio_convert_utils::create_resample_convert(audio_format_, decoderFormat);
        audio_duration_ = stream_duration_ms(stream);
        audio_index_ = stream.get_index();
        audio_source_ = std::make_unique<av_video_file_audio_source>(this);
        audio_enabled_ = true;
    }

    // One packet of the file into the queue of its stream; packets of a
    // stream that is off (or of no stream in use) are dropped.
    bool read_next_packet()
    {
        // Once the splitter has returned no packet, no further reads are attempted until seek
        // clears end_.
        if (end_)
            return false;
        media_packet_ptr packet = splitter_->read_packet();
        if (!packet) {
            end_ = true;
            return false;
        }
        const int index = packet->get_stream_index();
        // Returns true even when the packet was dropped, because the file has not ended and the
        // caller may keep pulling.
        if (index == video_index_ && video_enabled_)
            video_packets_.push(std::move(packet));
        else if (index == audio_index_ && audio_enabled_)
            audio_packets_.push(std::move(packet));
        return true;
    }

    // The preview reads audio on the sound card's thread and pictures on
    // another; both share one demuxer and its packet queues, which FFmpeg
    // does not guard.
    std::recursive_mutex mutex_;
    // Released in reverse order: the packet queues first, then the sources,
    // the converters, the decoders, the formats and the demuxer.
    media_splitter_ptr splitter_;
    // Formats handed out by the sources' get_*_format calls.
    video_format_ptr video_format_;
    audio_format_ptr audio_format_;
    audio_decoder_ptr audio_decoder_;
    video_decoder_ptr video_decoder_;
    boost::shared_ptr<picture_convert> picture_convert_;
    audio_convert_ptr audio_converter_;
    // Stay -1 until the matching stream is opened.
    int audio_index_ = -1;
    int video_index_ = -1;
    std::unique_ptr<av_video_file_video_source> video_source_;
    std::unique_ptr<av_video_file_audio_source> audio_source_;
    packet_queue video_packets_;
    packet_queue audio_packets_;
    // Position of the last decoded picture, and the value reported by skip_video.
    double video_position_ = 0;
    double audio_position_ = 0;
    bool video_enabled_ = false;
    bool audio_enabled_ = false;
    double video_duration_ = 0;
    double audio_duration_ = 0;
    double frame_rate_ = 0;
    // Set when the splitter runs out. Cleared only by seek.
    bool end_ = false;
};

double av_video_file_video_source::get_duration() const { return owner_->get_video_duration(); }
double av_video_file_video_source::get_current_pos() const { return owner_->video_position_; }
double av_video_file_video_source::skip(double length) { return owner_->skip_video(length); }
bool av_video_file_video_source::enabled() const { return owner_->video_enabled_; }
void av_video_file_video_source::enabled(bool on) { owner_->enable_video(on); }
video_data_timed_ptr av_video_file_video_source::read_video() { return owner_->read_video(); }
boost::shared_ptr<video_format> av_video_file_video_source::get_video_format() const { return owner_->video_format_; }
double av_video_file_video_source::get_frame_rate() const { return owner_->frame_rate_; }

double av_video_file_audio_source::get_duration() const { return owner_->get_audio_duration(); }
double av_video_file_audio_source::get_current_pos() const { return owner_->audio_position_; }
// Decodes and discards `length` of audio, then reports where audio reading now stands.
double av_video_file_audio_source::skip(double length)
{
    owner_->read_audio(length);
    return owner_->audio_position_;
}
bool av_video_file_audio_source::enabled() const { return owner_->audio_enabled_; }
void av_video_file_audio_source::enabled(bool on) { owner_->enable_audio(on); }
audio_data_timed_ptr av_video_file_audio_source::read_audio(double length) { return owner_->read_audio(length); }
boost::shared_ptr<audio_format> av_video_file_audio_source::get_audio_format() const { return owner_->audio_format_; }

} // namespace

av_video_file::av_video_file(const char* path) : av_source(new av_video_file_impl(path)) {}

// Every av_source made here is an av_video_file over the given path.
boost::shared_ptr<av_source> av_source_creator::create(const char* path)
{
    return boost::make_shared<av_video_file>(path);
}

} // namespace orvane::media
