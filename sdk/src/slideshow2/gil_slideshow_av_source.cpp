// gil_slideshow_av_source and its implementation: video from the renderer,
// optionally read ahead, and the renderer's soundtrack.
#include "slideshow2/gil_slideshow_av_source.h"

#include "slideshow2/gil_slideshow_core.h"
#include "slideshow2/video_source_from_image.h"

#include "orvane/media/audio_source_from_track.h"
#include "orvane/media/media_settings.h"
#include "orvane/media/video_source_buffered.h"
#include "orvane/media/video_source_proxy.h"
#include "orvane/orv_log.h"

#include <boost/make_shared.hpp>
#include <boost/thread/mutex.hpp>

namespace orvane::media::slideshow2 {

// Video reads always go through proxy_. It points either at image_source_, which renders on the
// caller's thread, or at a read-ahead reader over it. seek_ is switched to match.
class gil_slideshow_av_source_impl : public av_source::Impl {
public:
    // core_ is declared before image_source_ and proxy_, so the initialisers below read core_
    // after it has been moved in. The lambdas' raw core pointer stays valid while this object
    // holds core_.
    explicit gil_slideshow_av_source_impl(boost::shared_ptr<gil_slideshow_core> core)
        : core_(std::move(core)),
          image_source_(core_->get_image_lock(), [c = core_.get()] { return c->get_duration(); },
                        [c = core_.get()] { return c->get_frame_rate(); },
                        [c = core_.get()](double t) { c->on_change_video_time(t); }),
          proxy_(&image_source_), audio_(boost::make_shared<audio_source_from_track>(&core_->get_audio_track()))
    {
    }

    // The read-ahead thread renders through the renderer: end it first.
    ~gil_slideshow_av_source_impl() override { buffered(false); }

    // Callers keep this one pointer: switching read-ahead only retargets the proxy.
    video_source* video() override { return &proxy_; }

    audio_source* audio() override
    {
        if (!audio_)
            orv_log_record(orv_log_warning, "[gil_slideshow_av_source_impl] null audio");
        return audio_.get();
    }

    void seek(double position) override
    {
        orv_log_record(orv_log_info, "[gil_slideshow_av_source_impl] seek to ", position);
        // This takes the same lock as buffered(), so seek_ and reader_ cannot change during a
        // seek. The soundtrack is moved first, then the video.
        boost::mutex::scoped_lock lock(control_mutex_);
        core_->get_audio_track().seek(position);
        (this->*seek_)(position);
    }

    void apply_settings(boost::shared_ptr<media_settings> settings) override
    {
        // A null settings pointer is only logged and does not reach the renderer.
        if (!settings) {
            orv_log_record(orv_log_warning, "[gil_slideshow_av_source_impl] apply_settings (null)");
            return;
        }
        orv_log_record(orv_log_info, "[gil_slideshow_av_source_impl] apply_settings : ", *settings);
        core_->apply_settings(std::move(settings));
    }

    void buffered(bool on)
    {
        boost::mutex::scoped_lock lock(control_mutex_);
        if (on == buffered_)
            return;
        if (on) {
            // Reads on from the current position.
            reader_ = boost::make_shared<video_source_buffered>(image_source_);
            // The proxy is pointed at the reader before the reader starts.
            proxy_.set_target(reader_.get());
            reader_->start();
            seek_ = &gil_slideshow_av_source_impl::do_seek_buffered;
        } else {
            proxy_.set_target(&image_source_);
            // The proxy is pointed away from the reader before the reader is released, so no read
            // goes through it afterwards.
            reader_.reset();   // its thread ends with it
            seek_ = &gil_slideshow_av_source_impl::do_seek_normal;
        }
        buffered_ = on;
    }

private:
    void do_seek_normal(double position) { image_source_.set_pos(position); }

    void do_seek_buffered(double position)
    {
        // The reader stops before the position moves, so its thread does not read image_source_
        // during set_pos.
        reader_->stop();
        image_source_.set_pos(position);
        reader_->start();   // drops what it queued and reads on from the new position
    }

    bool buffered_ = false;
    boost::shared_ptr<gil_slideshow_core> core_;
    video_source_from_image image_source_;
    video_source_proxy proxy_;
    boost::shared_ptr<video_source_buffered> reader_;
    boost::shared_ptr<audio_source_from_track> audio_;
    // Direct seeking matches the initial buffered_ == false.
    void (gil_slideshow_av_source_impl::*seek_)(double) = &gil_slideshow_av_source_impl::do_seek_normal;
    boost::mutex control_mutex_;   // buffered and seek
};

gil_slideshow_av_source::gil_slideshow_av_source(boost::shared_ptr<gil_slideshow_core> core)
    : gil_slideshow_av_source(new gil_slideshow_av_source_impl(std::move(core)))
{
}

// impl_ keeps the concrete type so buffered() can reach it, while av_source owns it.
gil_slideshow_av_source::gil_slideshow_av_source(gil_slideshow_av_source_impl* impl) : av_source(impl), impl_(impl) {}

void gil_slideshow_av_source::buffered(bool on)
{
    impl_->buffered(on);
}

} // namespace orvane::media::slideshow2
