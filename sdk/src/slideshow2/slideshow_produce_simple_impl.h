#pragma once
// slideshow_produce_simple_impl: builds the encoders and the muxer for one
// render of an av_source and runs that render on a thread of its own.

#include "orvane/media/audio_encoder.h"
#include "orvane/media/media_muxer.h"
#include "orvane/media/picture_convert.h"
#include "orvane/media/video_encoder.h"
#include "orvane/slideshow2/slideshow_produce.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <memory>
#include <string>

namespace orvane {
class replacement_file;
}

namespace orvane::media {
class encode_road;
}

namespace orvane::media::slideshow2 {

// Lives in a shared pointer: the render thread holds it too, so releasing the
// facade while a render runs never frees what the thread uses.
class slideshow_produce_simple_impl : public slideshow_produce::Impl,
                                      public boost::enable_shared_from_this<slideshow_produce_simple_impl> {
public:
    using output_switch = boost::function<void(bool)>;

    slideshow_produce_simple_impl(const av_source_ptr& source, const output_switch& output_enabled,
                                  const std::string& output_path, const media_settings_ptr& settings);
    ~slideshow_produce_simple_impl() override;

    void produce(const slideshow_produce::OnProgress& on_progress,
                 const slideshow_produce::OnFinish& on_finish) override;
    void pause() override;
    void resume() override;
    void cancel() override;
    std::string unreadable_photo() const override;

private:
    void build(const media_settings_ptr& settings);
    void tune_slideshow(const media_settings_ptr& tuned);
    void create_video_encoder(const media_settings_ptr& tuned);
    void create_picture_convert();
    void create_audio_encoder(const media_settings_ptr& tuned);
    void create_media_muxer(const media_settings_ptr& tuned);

    void produce_impl(const slideshow_produce::OnProgress& on_progress, const slideshow_produce::OnFinish& on_finish);
    void produce_impl_no_errors(const slideshow_produce::OnProgress& on_progress);
    // Waits while paused; true when a cancel was asked for (the request is consumed).
    bool cancel_noticed();
    void finish_output();
    void discard_output() noexcept;
    void switch_output_off() noexcept;

    // Holds the slideshow, which is released after its source.
    output_switch output_enabled_;
    av_source_ptr source_;
    std::string output_path_;
    std::unique_ptr<replacement_file> output_file_;
    // The muxer refers to the encoders' codec contexts: it is declared after
    // them so that it is closed and released first.
    audio_encoder_queue_ptr audio_encoder_;
    video_encoder_queue_ptr video_encoder_;
    media_muxer_ptr muxer_;
    // Encoders to muxer; declared last, so it lets go of them first.
    std::unique_ptr<encode_road> road_;
    picture_convert_ptr picture_converter_;
    bool cancel_requested_ = false;
    bool pause_requested_ = false;
    std::string unreadable_photo_;
    mutable boost::mutex mutex_;              // guards the two flags and the unreadable photo
    boost::condition_variable flags_changed_;
    boost::thread render_thread_;
    bool produced_ = false;
    slideshow_produce::Result init_result_ = slideshow_produce::result_done;
};

} // namespace orvane::media::slideshow2
