#pragma once
// Renders a slideshow into a video file on a thread of its own, with one of
// the 24 named output presets ("produce-preset" in the settings, "default"
// when absent), progress with a preview picture, pause, resume and cancel.
//
//     auto producer = slideshow_produce_creator::create(
//         slideshow, "/home/me/Videos/Summer.mp4", media_settings::create("produce-preset", "mac-high"));
//     producer->produce(
//         [](double percent, video_data_ptr preview) { /* queue to the GUI thread */ },
//         [](slideshow_produce::Result result) { /* queue to the GUI thread */ });
//
// Every failure, also one of the construction, reaches the caller only as the
// finish callback's result. The output appears at its path only when it is
// complete: the render writes a hidden file beside it and renames it at the
// end; a failed or cancelled render leaves the path as it was.

#include "orvane/media/media_settings.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::media {
class av_source;
class video_data;
using av_source_ptr = boost::shared_ptr<av_source>;
} // namespace orvane::media

namespace orvane::media::slideshow2 {

class slideshow;
using slideshow_ptr = boost::shared_ptr<slideshow>;

class slideshow_produce {
public:
    enum Result : int {
        result_done = 0,               // the whole slideshow was written
        result_cancel = 1,
        result_invalid_preset = 2,     // the preset name is not in the preset table
        result_audio_encoder = 3,
        result_video_encoder = 4,
        result_create_file = 5,        // the output file cannot be created
        result_muxer = 6,              // writing or finishing the container failed
        result_unexpected = 7,
        result_unreadable_photo = 8,   // a slide's photo could not be read (unreadable_photo() names it)
        result_media_library = 9,      // the media library (FFmpeg) could not be loaded
    };

    // Percent done (0..100) and a copy of a recent frame in the source's
    // pixel format; called on the render thread about every 500 ms of video.
    using OnProgress = boost::function<void(double, boost::shared_ptr<video_data>)>;
    // Called once on the render thread, after the output file is complete or removed.
    using OnFinish = boost::function<void(Result)>;

    class Impl {
    public:
        virtual ~Impl() = default;
        virtual void produce(const OnProgress& on_progress, const OnFinish& on_finish) = 0;
        virtual void pause() = 0;
        virtual void resume() = 0;
        virtual void cancel() = 0;
        virtual std::string unreadable_photo() const = 0;
    };

    // Cancels a running render and waits until it has ended, finish callback
    // included; released from a callback on the render thread, it only asks
    // for the cancel and the render ends after the callback returns.
    virtual ~slideshow_produce();
    slideshow_produce(const slideshow_produce&) = delete;
    slideshow_produce& operator=(const slideshow_produce&) = delete;

    // Starts the render and returns at once; once per producer. Both
    // callbacks may be empty; the callbacks only queue their work: `cancel`
    // on the caller's thread waits for the render thread.
    void produce(const OnProgress& on_progress, const OnFinish& on_finish);
    // The render stops before its next frame until `resume`; also before `produce`.
    void pause();
    void resume();
    // Asks the render to stop (result 1) and waits until the finish callback
    // has returned; from a callback on the render thread it only asks. Before
    // `produce` the next render ends at its first frame.
    void cancel();
    // The path of the photo that ended the render with
    // result_unreadable_photo; "" otherwise. Set before the finish callback.
    std::string unreadable_photo() const;

protected:
    explicit slideshow_produce(boost::shared_ptr<Impl> impl);

private:
    boost::shared_ptr<Impl> impl_;
};

using slideshow_produce_ptr = boost::shared_ptr<slideshow_produce>;

// The producer over any source with a video and an audio side.
class slideshow_produce_simple : public slideshow_produce {
public:
    // `output_enabled` is called with true when the render starts and with
    // false when it ends (the slideshow switches its read-ahead with it); it
    // may be empty. Construction never throws for a bad preset, path or
    // encoder: `produce` reports those.
    slideshow_produce_simple(const av_source_ptr& source, const boost::function<void(bool)>& output_enabled,
                             const std::string& output_path, const media_settings_ptr& settings);
};

class slideshow_produce_creator {
public:
    // `slideshow` must not be null; its renderable source is what is encoded.
    static slideshow_produce_ptr create(const slideshow_ptr& slideshow, const std::string& output_path,
                                        const media_settings_ptr& settings);
};

} // namespace orvane::media::slideshow2
