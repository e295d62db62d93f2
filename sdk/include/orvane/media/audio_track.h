#pragma once
// Audio tracks: seekable pull sources of audio in one fixed format. The
// caller asks for the next so many milliseconds and gets one timed block.
// The slideshow's soundtrack is a chain of them: a fade-out track over a
// proxy, which holds the user's music as a file track or, without music, an
// unbounded silent track.
//
//     auto music = audio_track_create::open_audio(path.c_str(), nullptr, true);
//     auto proxy = boost::make_shared<audio_track_proxy>(music, nullptr);
//     audio_track_fade_out soundtrack(*proxy);
//     soundtrack.set_properties(57000, 3000, 0);   // fade over 57 s .. 60 s
//     audio_data_timed_ptr block = soundtrack.read_audio(40);

#include "orvane/errors.h"
#include "orvane/media/media_source.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

namespace orvane::media {

class audio_filter_envelope;

class audio_track {
public:
    // At least this long means unbounded (half the largest double).
    static constexpr double unbounded = 8.988465674311579e307;

    virtual double get_duration() const = 0;
    // The position of the next sample read_audio returns.
    virtual double get_current_pos() const = 0;
    virtual double skip(double length) = 0;
    virtual double seek(double position) = 0;
    // About `length` of sound; empty when the track has nothing more.
    virtual audio_data_timed_ptr read_audio(double length) = 0;
    virtual boost::shared_ptr<audio_format> get_audio_format() const = 0;
    virtual ~audio_track() = default;
};
using audio_track_ptr = boost::shared_ptr<audio_track>;

// A media file's first audio stream, decoded and converted to the output
// format; a looping track rewinds at every end of the file.
class audio_track_file : public audio_track {
public:
    class error : public virtual errors::error {
    public:
        error() { message_ = "audio_track_file error"; }
        explicit error(const std::string& text) { message_ = "audio_track_file error: " + text; }
        ORVANE_COPY_DERIVED_ERROR_MESSAGE(error, errors::error)
    };

    // `format` null keeps the file's own format. Throws error "media_splitter
    // fail" when the file cannot be opened or read, "no audio" when it has no
    // audio stream, and the decoder's and converter's errors.
    audio_track_file(const std::string& path, const boost::shared_ptr<const audio_format>& format, bool loop);
    ~audio_track_file() override;

    double get_duration() const override;
    double get_current_pos() const override;
    double skip(double length) override;
    // A looping track keeps counting past its duration while the file wraps;
    // any seek makes a track that reached its end readable again.
    double seek(double position) override;
    audio_data_timed_ptr read_audio(double length) override;
    boost::shared_ptr<audio_format> get_audio_format() const override;

private:
    struct state;
    std::unique_ptr<state> state_;
};

// Silence in a fixed format: 44100 Hz, "S16", stereo when none is given.
class audio_track_empty : public audio_track {
public:
    // Unbounded.
    explicit audio_track_empty(const boost::shared_ptr<const audio_format>& format);
    audio_track_empty(const boost::shared_ptr<const audio_format>& format, double duration);
    static audio_track_ptr create(const boost::shared_ptr<const audio_format>& format, double duration);

    double get_duration() const override { return duration_; }
    double get_current_pos() const override { return position_; }
    double skip(double length) override { return position_ += length; }
    double seek(double position) override { return position_ = position; }
    audio_data_timed_ptr read_audio(double length) override;
    boost::shared_ptr<audio_format> get_audio_format() const override { return format_; }

private:
    boost::shared_ptr<audio_format> format_;
    double position_ = 0;
    double duration_;
};

// Lowers the wrapped track's sound linearly from the fade start to nothing
// at start + length, and ends there. Before set_properties it returns nothing.
class audio_track_fade_out : public audio_track {
public:
    // `track` is not owned and must outlive the wrapper.
    explicit audio_track_fade_out(audio_track& track);
    ~audio_track_fade_out() override;

    // Milliseconds on the wrapped track's time line; `unused` is kept only.
    void set_properties(double start, double length, double unused);

    double get_duration() const override { return track_.get_duration(); }
    double get_current_pos() const override { return track_.get_current_pos(); }
    double skip(double length) override { return track_.skip(length); }
    double seek(double position) override { return track_.seek(position); }
    audio_data_timed_ptr read_audio(double length) override;
    boost::shared_ptr<audio_format> get_audio_format() const override { return track_.get_audio_format(); }

private:
    struct properties {
        double start = 0;
        double length = 0;
        double unused = 0;
        boost::shared_ptr<audio_filter_envelope> envelope;   // of the last read
    };

    audio_track& track_;
    properties properties_;
};

// Holds a replaceable track and lets its owner override the duration: the
// function gets false when the wrapped track is unbounded, true otherwise
// (asked when the first answer is not above 0); a result above 0 wins.
class audio_track_proxy : public audio_track {
public:
    using duration_function = boost::function<double(bool)>;

    explicit audio_track_proxy(duration_function duration);
    audio_track_proxy(audio_track_ptr track, duration_function duration);
    void set_audio_track(audio_track_ptr track, duration_function duration);

    double get_duration() const override;
    double get_current_pos() const override { return track_ ? track_->get_current_pos() : 0; }
    double skip(double length) override { return track_ ? track_->skip(length) : 0; }
    double seek(double position) override { return track_ ? track_->seek(position) : 0; }
    audio_data_timed_ptr read_audio(double length) override { return track_ ? track_->read_audio(length) : nullptr; }
    boost::shared_ptr<audio_format> get_audio_format() const override
    {
        return track_ ? track_->get_audio_format() : nullptr;
    }

private:
    audio_track_ptr track_;
    duration_function duration_;
};

class audio_track_create {
public:
    using open_callback = boost::function<void(audio_track_ptr)>;

    // A file track opened on the calling thread; its errors propagate.
    static audio_track_ptr open_audio(const char* path, const boost::shared_ptr<const audio_format>& format,
                                      bool loop);
    // Returns at once; a detached thread opens the track and calls `callback`
    // on that thread with it, or with an empty pointer (after logging why)
    // when it cannot be opened.
    static void open_audio(const char* path, const boost::shared_ptr<const audio_format>& format, bool loop,
                           open_callback callback);
    // Unbounded silence.
    static audio_track_ptr empty_track(const boost::shared_ptr<const audio_format>& format);
};

} // namespace orvane::media
