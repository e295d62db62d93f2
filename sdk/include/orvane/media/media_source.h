#pragma once
// The pull interfaces of everything that plays or encodes media. All times,
// durations and positions alike, are milliseconds in a double; a duration of
// at least half the largest double means unbounded.

#include "orvane/interface_base.h"

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include <utility>

namespace orvane {
class media_settings;
}

namespace orvane::media {

class audio_data;
class audio_format;
class video_data;
class video_format;

// A block of data with its duration and the position at which it begins.
// Handed out by shared pointer and never changed afterwards.
template <typename Data>
struct media_data_timed {
    boost::shared_ptr<Data> data;
    double duration;
    double position;
};

using video_data_timed = media_data_timed<video_data>;
using audio_data_timed = media_data_timed<audio_data>;
using video_data_timed_ptr = boost::shared_ptr<video_data_timed>;
using audio_data_timed_ptr = boost::shared_ptr<audio_data_timed>;

// One stream of a source.
class media_source {
public:
    virtual double get_duration() const = 0;
    virtual double get_current_pos() const = 0;
    // Consumes `length` (or what is left) and returns the position reached.
    virtual double skip(double length) = 0;
    virtual bool enabled() const = 0;
    virtual void enabled(bool on) = 0;
    virtual ~media_source() = default;
};

class video_source : public media_source {
public:
    // The next frame; empty when there is nothing more at this position.
    virtual video_data_timed_ptr read_video() = 0;
    // As read_video, but false at once when the next frame is still being
    // made, so a player can keep what it shows instead of waiting. Sources
    // that make their frames on the caller's thread are always ready.
    virtual bool try_read_video(video_data_timed_ptr& frame)
    {
        frame = read_video();
        return true;
    }
    virtual boost::shared_ptr<video_format> get_video_format() const = 0;
    virtual double get_frame_rate() const = 0;
};

class audio_source : public media_source {
public:
    // Audio of `length`; empty when there is nothing more at this position.
    virtual audio_data_timed_ptr read_audio(double length) = 0;
    virtual boost::shared_ptr<audio_format> get_audio_format() const = 0;
};

// A seekable source with at most one video and one audio stream.
class av_source : private interface_base {
public:
    class Impl : private boost::noncopyable {
    public:
        virtual video_source* video() = 0;
        virtual audio_source* audio() = 0;
        virtual void seek(double position) = 0;
        virtual void apply_settings(boost::shared_ptr<media_settings> settings) = 0;
        virtual ~Impl() = default;
    };

    virtual ~av_source() { delete impl_; }
    av_source(const av_source&) = delete;
    av_source& operator=(const av_source&) = delete;

    // The streams belong to the source and live as long as it does; null when
    // the source has no such stream.
    video_source* video() { return impl_->video(); }
    audio_source* audio() { return impl_->audio(); }
    void seek(double position) { impl_->seek(position); }
    void apply_settings(boost::shared_ptr<media_settings> settings) { impl_->apply_settings(std::move(settings)); }

protected:
    // Takes ownership of `impl`.
    explicit av_source(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

} // namespace orvane::media
