/*
 * generated_source hands its implementation to the av_source base and also keeps it typed, so
 * tests can reach the frame generator and its read counter. The implementation sizes frames to 240
 * lines when built, and every apply_settings call re-reads rate, aspect and height and redraws the
 * background. A given sound file is opened, wrapped in a fade-out and offered through an adapter,
 * and seek moves the frames and the fade together.
 */
#pragma once
// A stand-in for the slideshow's renderable source: RGB frames of a moving
// square over a gradient, sized and timed by the producer's preset as the
// slideshow sizes its own (even height, width = height x aspect rounded and
// made even), and a sine soundtrack from a file that fades out and ends with
// the video.

#include "ffmpeg/ORVFFVideoData.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/audio_track.h"
#include "orvane/media/media_settings.h"
#include "orvane/media/media_source.h"
#include "orvane/media/video_format.h"

#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/classification.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace framory::test {

namespace media = orvane::media;

// Video side of the source, timed in milliseconds: one frame lasts 1000 / fps_, which is 40 at the
// default 25. It draws nothing until apply has sized it, so a read before apply returns null.
class generated_frames : public media::video_source {
public:
    explicit generated_frames(double duration) : duration_(duration) {}

    double get_duration() const override { return duration_; }
    // The end of the frame read last, as the slideshow's source reports it.
    double get_current_pos() const override { return position_; }
    // Moves the position without reading or clamping; once it passes duration_, the step in
    // read_video is not positive and reads return null.
    double skip(double length) override { return position_ += length; }
    bool enabled() const override { return true; }
    void enabled(bool) override {}
    media::video_data_timed_ptr read_video() override
    {
        // Counted before either early return, so reads at the end, or before apply, still count.
        ++reads;
        // The last frame is cut to what remains: with duration 1010 at 25 fps, the frame starting
        // at 1000 lasts 10, not 40.
        const double step = std::min(duration_ - position_, 1000.0 / fps_);
        if (!(step > 0) || !background_)
            return nullptr;
        const int index = static_cast<int>(position_ * fps_ / 1000.0 + 0.5);
        auto picture = media::orv_create_picture(media::orv_pixel_format_t(AV_PIX_FMT_RGB24), width_, height_);
        // Copied row by row because each picture's rows are linesize bytes apart, which can be
        // more than the width * 3 bytes of pixels.
        for (int y = 0; y < height_; ++y)
            std::memcpy(picture->data[0] + y * picture->linesize[0], background_->data[0] + y * background_->linesize[0],
                        static_cast<size_t>(width_) * 3);
        const int side = std::max(2, height_ / 8);
        // Moves 7 pixels a frame and wraps before the right edge: at 426x240 the side is 30, so
        // frame 60 sits at 420 % 396 = 24.
        const int left = (index * 7) % std::max(1, width_ - side);
        for (int y = height_ / 3; y < height_ / 3 + side; ++y)
            std::memset(picture->data[0] + y * picture->linesize[0] + left * 3, 230, static_cast<size_t>(side) * 3);
        auto frame = boost::make_shared<media::video_data_timed>(media::video_data_timed{
            boost::make_shared<media::ff_video_data>(picture, width_, height_, media::orv_pixel_format_t(AV_PIX_FMT_RGB24)),
            step, position_});
        position_ += step;
        return frame;
    }
    boost::shared_ptr<media::video_format> get_video_format() const override
    {
        return media::video_format::create(width_, height_, media::orv_pixel_format_t(AV_PIX_FMT_RGB24));
    }
    double get_frame_rate() const override { return fps_; }

    void seek(double position) { position_ = position; }

    void apply(const orvane::media_settings& settings)
    {
        if (settings.exist("video-frame-rate"))
            fps_ = settings.get_param<double>("video-frame-rate");
        if (settings.exist("frame-aspect")) {
            std::vector<std::string> parts;
            boost::split(parts, settings.get_param("frame-aspect"), boost::is_any_of("/"));
            // "16/9" gives 1.777...; a value without a slash makes parts.at(1) throw
            // std::out_of_range.
            aspect_ = std::stod(parts.at(0)) / std::stod(parts.at(1));
        }
        if (settings.exist("frame-height"))
            height_ = settings.get_param<int>("frame-height") / 2 * 2;
        // 480 lines at 16/9: 853.33 + 0.5 truncates to 853, which is then evened down to 852.
        width_ = static_cast<int>(height_ * aspect_ + 0.5) / 2 * 2;
        background_ = media::orv_create_picture(media::orv_pixel_format_t(AV_PIX_FMT_RGB24), width_, height_);
        // Each byte is x / 3 + y cut to 8 bits, so the three channels of a pixel are equal and the
        // ramp wraps every 256 steps.
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_ * 3; ++x)
                background_->data[0][y * background_->linesize[0] + x] = static_cast<uint8_t>(x / 3 + y);
    }

    std::atomic<int> reads{0};

private:
    double duration_;
    double position_ = 0;
    double fps_ = 25;
    double aspect_ = 16.0 / 9.0;
    int width_ = 0;
    int height_ = 0;
    media::AVFramePtr background_;
};

class track_audio : public media::audio_source {
public:
    explicit track_audio(media::audio_track& track) : track_(track) {}
    double get_duration() const override { return track_.get_duration(); }
    double get_current_pos() const override { return track_.get_current_pos(); }
    double skip(double length) override { return track_.skip(length); }
    bool enabled() const override { return true; }
    void enabled(bool) override {}
    media::audio_data_timed_ptr read_audio(double length) override { return track_.read_audio(length); }
    boost::shared_ptr<media::audio_format> get_audio_format() const override { return track_.get_audio_format(); }

private:
    media::audio_track& track_;
};

// Members are built in declaration order, so silence exists before fade may wrap it, and fade
// exists before soundtrack refers to it.
class generated_source_impl : public media::av_source::Impl {
public:
    // `sound` is an audio file; the soundtrack fades out over the last 500 ms
    // of `duration` and ends there. Without it the source has no audio side.
    generated_source_impl(double duration, const std::string& sound)
        : frames(duration),
          music(sound.empty() ? nullptr : media::audio_track_create::open_audio(sound.c_str(), nullptr, true)),
          fade(music ? *music : silence),
          soundtrack(fade)
    {
        // Duration 2000 fades from 1500 over 500; duration 300 fades from 0 over 300.
        fade.set_properties(std::max(0.0, duration - 500), std::min(duration, 500.0), 0);
        // 240 lines until the producer's settings arrive: 240 * 16/9 + 0.5 gives 427, which is
        // evened to 426.
        frames.apply(*orvane::media_settings::create<int>("frame-height", 240));
    }

    media::video_source* video() override { return &frames; }
    // silence only gives fade a track to refer to; it is never offered as audio.
    media::audio_source* audio() override { return music ? &soundtrack : nullptr; }
    void seek(double position) override
    {
        frames.seek(position);
        fade.seek(position);
    }
    void apply_settings(boost::shared_ptr<orvane::media_settings> settings) override { frames.apply(*settings); }

    generated_frames frames;

private:
    media::audio_track_empty silence{nullptr};
    media::audio_track_ptr music;
    media::audio_track_fade_out fade;
    track_audio soundtrack;
};

class generated_source : public media::av_source {
public:
    static boost::shared_ptr<generated_source> create(double duration, const std::string& sound)
    {
        return boost::shared_ptr<generated_source>(
            new generated_source(new generated_source_impl(duration, sound)));
    }
    generated_frames& frames() { return impl_->frames; }

private:
    explicit generated_source(generated_source_impl* impl) : av_source(impl), impl_(impl) {}
    generated_source_impl* impl_;
};

} // namespace framory::test
