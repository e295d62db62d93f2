// gil_slideshow_core: timeline, audio chain and frame composition.
#include "slideshow2/gil_slideshow_core.h"

#include "ORVCommonSlideshowSettings.h"
#include "slideshow2/gil_slideshow_cache.h"
#include "slideshow2/produce_errors.h"

#include "orvane/errors.h"
#include "orvane/orv_log.h"
#include "orvane/slideshow2/ken_burns.h"
#include "orvane/slideshow2/slide.h"

#include <cfloat>
#include <climits>
#include <vector>

namespace orvane::media::slideshow2 {

namespace {

// Clamps a slide count to the int range: any count above INT_MAX becomes INT_MAX rather than
// wrapping to a negative number, so the index checks below stay meaningful.
int as_int(std::size_t count)
{
    return count > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

} // namespace

// Members are built in their declaration order. The proxy starts on an unbounded empty track and
// asks get_duration_slides for the slides' length. fade_out_ wraps the proxy, audio_ guards
// fade_out_ with audio_mutex_, and compose_ draws into the frame's image, which frame_ has already
// allocated.
gil_slideshow_core::gil_slideshow_core()
    : proxy_(audio_track_empty::create(nullptr, DBL_MAX), [this](bool bounded) { return get_duration_slides(bounded); }),
      fade_out_(proxy_), audio_(fade_out_, audio_mutex_), compose_(*frame_.image),
      cache_(std::make_unique<cache>(*this))
{
}

// Defined here, where cache is a complete type, so the unique_ptr can delete it; the cache's
// destructor waits for the loads still running.
gil_slideshow_core::~gil_slideshow_core() = default;

void gil_slideshow_core::attach(slideshow::Impl* slideshow, boost::shared_ptr<const slideshow_settings> settings)
{
    // Frame lock first, then audio lock, the order every method here keeps.
    boost::mutex::scoped_lock frame(frame_.mutex);
    boost::mutex::scoped_lock audio(audio_mutex_);
    settings_ = std::move(settings);
    slideshow_.store(slideshow);
}

void gil_slideshow_core::detach()
{
    boost::mutex::scoped_lock frame(frame_.mutex);
    boost::mutex::scoped_lock audio(audio_mutex_);
    slideshow_.store(nullptr);
    // Drops every cached photo of the slideshow being forgotten; a load still running is discarded
    // when it ends.
    cache_->reset();
}

slideshow_timing gil_slideshow_core::timing()
{
    slideshow::Impl* show = slideshow_.load();
    // Without a slideshow or settings the timing is default-constructed. The caller holds the
    // audio lock, because the proxy's duration is read.
    if (!show || !settings_)
        return {};
    return derive_timing(*settings_, show->get_slides_count(), proxy_.get_duration());
}

void gil_slideshow_core::set_fade_out(const slideshow_timing& timing)
{
    // Full level at D − 2T, silence at D − 0.2T, where the audio ends.
    const double t = timing.transition_ms;
    // The fade starts at D − 2T and lasts 2T − T/5 = 1.8T. For example, D = 60000 and T = 1000
    // give a start at 58000, a length of 1800, and silence from 59800.
    fade_out_.set_properties(timing.total_ms - 2 * t, 2 * t - t / 5, 0);
}

double gil_slideshow_core::get_duration()
{
    // Takes the audio lock itself (a boost::mutex, not recursive), so callers must not already
    // hold it.
    boost::mutex::scoped_lock audio(audio_mutex_);
    return timing().total_ms;
}

double gil_slideshow_core::get_frame_rate() const
{
    return settings_ ? settings_->frame_rate.get() : 0.0;
}

double gil_slideshow_core::get_duration_slides(bool bounded_track)
{
    // Called by the proxy, so with the audio lock held.
    slideshow::Impl* show = slideshow_.load();
    if (!show || !settings_)
        return 0;
    // With a bounded soundtrack and align_to_audio on, the slides add no length of their own.
    // Otherwise the length is n × slide duration: 10 slides of 5000 ms give 50000.
    if (bounded_track && settings_->align_to_audio)
        return 0;
    return static_cast<double>(show->get_slides_count()) * settings_->slide_duration_ms;
}

void gil_slideshow_core::set_audio(boost::shared_ptr<audio_track> track)
{
    boost::mutex::scoped_lock audio(audio_mutex_);
    // A null track becomes unbounded silence, so the proxy always has a track to read.
    if (!track)
        track = audio_track_empty::create(nullptr, DBL_MAX);
    proxy_.set_audio_track(std::move(track), [this](bool bounded) { return get_duration_slides(bounded); });
    // The new track can change D, so the fade is placed again.
    set_fade_out(timing());
}

void gil_slideshow_core::apply_settings(boost::shared_ptr<media_settings> settings)
{
    if (slideshow::Impl* show = slideshow_.load())
        show->apply_settings(std::move(settings));
}

void gil_slideshow_core::on_change_timeline()
{
    orv_log_record(orv_log_trace, "[gil_slideshow_core][on_change_timeline]");
    // A slide list change always discards cached photos, since an index may now name another
    // slide.
    update_timeline(cache_reset::always);
}

void gil_slideshow_core::on_change_timing()
{
    orv_log_record(orv_log_trace, "[gil_slideshow_core][on_change_timing]");
    update_timeline(cache_reset::when_timing_changed);
}

void gil_slideshow_core::update_timeline(cache_reset reset)
{
    // The frame lock keeps rendering out while the transition lengths change; the audio lock is
    // held only while timing and fade are read and set.
    boost::mutex::scoped_lock frame(frame_.mutex);
    slideshow_timing now;
    {
        boost::mutex::scoped_lock audio(audio_mutex_);
        now = timing();
        transition_.slide_length = now.slide_ms;
        transition_.transition_length = now.transition_ms;
        set_fade_out(now);
    }
    // The -1 starting values make the first update count as a change for any non-negative timing.
    const bool changed = now.total_ms != last_total_ms_ || now.slide_ms != last_slide_ms_ ||
                         now.transition_ms != last_transition_ms_;
    last_total_ms_ = now.total_ms;
    last_slide_ms_ = now.slide_ms;
    last_transition_ms_ = now.transition_ms;
    if (changed || reset == cache_reset::always)
        cache_->reset();
}

void gil_slideshow_core::on_change_video_format()
{
    orv_log_record(orv_log_info, "[gil_slideshow_core][on_change_video_format]");
    boost::mutex::scoped_lock frame(frame_.mutex);
    if (!settings_)
        return;
    const orv_rational_t aspect = settings_->frame_aspect;
    int width = 0, height = 0;
    // Checked before frame_geometry divides by the aspect; on any failure the current target is
    // kept.
    if (aspect.den == 0) {
        orv_log_record(orv_log_warning, "[gil_slideshow_core][on_change_video_format] invalid aspect");
        return;
    }
    if (!frame_geometry(settings_->frame_height, aspect, width, height)) {
        orv_log_record(orv_log_warning, "[gil_slideshow_core][on_change_video_format] invalid frame size, height ",
                       settings_->frame_height.get(), " aspect ", aspect.num, "/", aspect.den);
        return;
    }
    recreate_target(width, height);
}

void gil_slideshow_core::recreate_target(int width, int height)
{
    orv_log_record(orv_log_info, "[gil_slideshow_core] create target frame ", width, "x", height);
    // Compared before recreate, which changes the sizes being compared. A same-size recreate keeps
    // the cached photos.
    const bool resized = width != target_width() || height != target_height();
    frame_.image->recreate(width, height);
    compose_.clear();
    if (resized)
        cache_->reset();
}

void gil_slideshow_core::on_change_video_time(double t)
{
    boost::mutex::scoped_lock frame(frame_.mutex);
    slideshow::Impl* show = slideshow_.load();
    if (!show)
        return;
    // With no slides, every entry fails the range check below and an empty layer list is composed.
    const int n = as_int(show->get_slides_count());
    const transition_state state = transition_.calc(t, n);
    // Slide length is D / n: D = 50000 over 10 slides gives 5000 ms, so a slide time of 2500 gives
    // p = 0.5.
    const double slide_length = get_duration() / n;
    const int width = target_width(), height = target_height();

    struct entry {
        int index;
        double time, alpha;
    };
    // The outgoing and incoming slides, each with its time within its own slide and its opacity.
    // Outside a transition, one index lies outside the list.
    const entry entries[] = {{state.left_index, state.left_time, state.left_alpha},
                             {state.right_index, state.right_time, state.right_alpha}};
    // The layers hold views into these images' pixels, so the images must outlive compose().
    std::vector<boost::shared_ptr<const boost::gil::rgb8_image_t>> photos;   // alive while drawn
    std::vector<gil_photo_position> layers;
    for (const entry& e : entries) {
        if (e.index < 0 || e.index >= n)
            continue;
        slide_ptr slide;
        try {
            slide = show->get_slide(static_cast<std::size_t>(e.index));
        } catch (const errors::failure&) {
            continue;   // the list shrank since it was counted; the next timeline change redraws
        }
        // A slide whose photo is not open yet has no effect: skipped for this frame.
        ken_burns* effect = slide->get_impl()->get_ken_burns();
        if (!effect)
            continue;
        boost::shared_ptr<const boost::gil::rgb8_image_t> photo;
        try {
            // May start loads; a boost::thread_resource_error from the cache is not caught here
            // and leaves the frame undrawn.
            photo = cache_->at(static_cast<std::size_t>(e.index));
        } catch (const error_unreadable_photo&) {
            if (photos_required_)
                throw;
            return;   // the preview: the frame before stays, never a black slide
        }
        // A 0 × 0 image means the slide has no open photo yet: nothing is drawn for it.
        if (!photo || photo->width() == 0 || photo->height() == 0)
            continue;
        // The effect needs both the target and photo sizes before it can compute its start and end
        // positions.
        effect->set_params(width, height, static_cast<int>(photo->width()), static_cast<int>(photo->height()));
        const ken_burns::position start = effect->calc_start_pos(), end = effect->calc_end_pos();
        // Not clamped: during a transition the motion runs on before 0 and past 1.
        const double p = e.time / slide_length;
        // Linear interpolation: from 1.0 to 1.2 at p = 0.5 gives 1.1, and at p = −0.1 gives 0.98.
        auto at = [p](double from, double to) { return from + (to - from) * p; };
        layers.push_back({boost::gil::const_view(*photo),
                          {at(start.a, end.a), at(start.b, end.b), at(start.c, end.c), at(start.d, end.d),
                           at(start.tx, end.tx), at(start.ty, end.ty)},
                          e.alpha});
        photos.push_back(std::move(photo));
    }
    // Composed even when no layer is left.
    compose_.compose(layers);
}

} // namespace orvane::media::slideshow2
