// slideshow_produce_simple_impl: construction of the encode road, the render
// loop, and the hand-over of the finished file.

#include "slideshow2/slideshow_produce_simple_impl.h"

#include "media/encode_road.h"

#include "slideshow2/output_presets.h"
#include "slideshow2/produce_errors.h"

#include "orvane/atomic_file.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/media_source.h"
#include "orvane/media/video_data.h"
#include "orvane/media/video_format.h"
#include "orvane/orv_log.h"
#include "orvane/slideshow2/settings_keys.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <ctime>
#include <sstream>

namespace orvane::media::slideshow2 {

namespace {

// Factory names handed to the encoder creators; video and audio use the same one.
const char* const kDefaultVideoCodecFactory = "orvane/ffmpeg";
const char* const kDefaultAudioCodecFactory = "orvane/ffmpeg";

// What the encoder takes: FFmpeg's planar YUV 4:2:0, converted bilinearly.
constexpr orv_pixel_format_t encoder_pixel_format = static_cast<orv_pixel_format_t>(0);
constexpr int scaling_flags = 2;

// Progress is reported at most every 500 ms of video, or when 0.5 s of
// processor time have passed without a report.
constexpr double report_interval_ms = 500;
// Processor time comes from std::clock, which counts time the whole program has used, not wall
// time.
constexpr double report_interval_cpu_s = 0.5;

// The producer whose render runs on this thread: a callback that cancels
// must not join its own thread.
thread_local const slideshow_produce_simple_impl* rendering_here = nullptr;

double cpu_seconds_since(std::clock_t since)
{
    return static_cast<double>(std::clock() - since) / CLOCKS_PER_SEC;
}

// Each setup step uses this for a null it cannot go on from, with a log record naming the step.
[[noreturn]] void fail_unexpected(const char* record)
{
    orv_log_record(orv_log_error, record);
    BOOST_THROW_EXCEPTION(errors::unexpected());
}

// The member pointer picks av_source::video or av_source::audio, so one check serves both sides,
// each null with its own log record.
template <typename Side>
Side* require_side(const av_source_ptr& source, Side* (av_source::*side)(), const char* null_source,
                   const char* null_side)
{
    if (!source)
        fail_unexpected(null_source);
    Side* found = ((*source).*side)();
    if (!found)
        fail_unexpected(null_side);
    return found;
}

} // namespace

// Setup failures do not leave the constructor: their result code is kept in init_result_, any
// partial output is removed, and produce later reports the code through on_finish.
slideshow_produce_simple_impl::slideshow_produce_simple_impl(const av_source_ptr& source,
                                                             const output_switch& output_enabled,
                                                             const std::string& output_path,
                                                             const media_settings_ptr& settings)
    : output_enabled_(output_enabled), source_(source), output_path_(output_path)
{
    try {
        build(settings);
    } catch (...) {
        init_result_ = result_of_current_exception();
        orv_log_record(orv_log_error, "[slideshow_produce] ", describe_current_exception());
        discard_output();
    }
}

slideshow_produce_simple_impl::~slideshow_produce_simple_impl()
{
    // Not joinable when produce never ran or cancel already joined the render.
    if (!render_thread_.joinable())
        return;
    // The render thread drops the last reference when the owner let go of the
    // producer during the render: the thread then ends right after this.
    if (render_thread_.get_id() == boost::this_thread::get_id())
        render_thread_.detach();
    else
        render_thread_.join();
}

// The preset is applied before anything reads the settings, and the muxer comes last because it
// takes both encoders' private data.
void slideshow_produce_simple_impl::build(const media_settings_ptr& settings)
{
    // A source lacking video or audio is rejected before any setting is read.
    if (!source_ || !source_->video() || !source_->audio()) {
        orv_log_record(orv_log_error, "[slideshow_produce] invalid av_source");
        BOOST_THROW_EXCEPTION(errors::error());
    }
    media_settings_ptr tuned = media_settings::create(settings);
    std::string preset = tuned->get_param(keys::kProducePreset);
    // An empty or absent preset key selects "default"; a name not in the table throws
    // error_invalid_preset, which the producer reports as result_invalid_preset.
    if (preset.empty())
        preset = "default";
    tuned = apply_preset(preset, tuned);
    tune_slideshow(tuned);
    create_video_encoder(tuned);
    create_picture_convert();
    create_audio_encoder(tuned);
    create_media_muxer(tuned);
}

void slideshow_produce_simple_impl::tune_slideshow(const media_settings_ptr& tuned)
{
    std::ostringstream text;
    text << *tuned;
    orv_log_record(orv_log_info, "[slideshow_produce][tune_slideshow] ", text.str());
    // Runs before the encoders are created, so the formats they read from the source are those
    // after these settings are applied.
    source_->apply_settings(tuned);
}

void slideshow_produce_simple_impl::create_video_encoder(const media_settings_ptr& tuned)
{
    orv_log_record(orv_log_info, "[slideshow_produce][create_video_encoder]");
    video_source* video = require_side(source_, &av_source::video, "[slideshow_produce][create_video_encoder] null av_source",
                                       "[slideshow_produce][create_video_encoder] null video");
    const video_format_ptr format = video->get_video_format();
    if (!format)
        fail_unexpected("[slideshow_produce][create_video_encoder] null video_format");
    // The encoder gets the tuned settings with the source's own width, height and frame rate set
    // on top.
    media_settings_ptr encoder_settings = media_settings::create(tuned);
    encoder_settings->set_param<int>(media::keys::kWidth, format->get_width());
    encoder_settings->set_param<int>(media::keys::kHeight, format->get_height());
    encoder_settings->set_param<double>(keys::kVideoFrameRate, video->get_frame_rate());
    video_encoder_ = video_encoder_creator::create(kDefaultVideoCodecFactory, encoder_settings);
}

void slideshow_produce_simple_impl::create_picture_convert()
{
    orv_log_record(orv_log_info, "[slideshow_produce][create_picture_convert]");
    video_source* video = require_side(source_, &av_source::video,
                                       "[slideshow_produce][create_picture_convert] null av_source",
                                       "[slideshow_produce][create_picture_convert] null video");
    const video_format_ptr format = video->get_video_format();
    if (!format)
        fail_unexpected("[slideshow_produce][create_picture_convert] null video_format");
    // Input and output sizes are both the source's, so the converter only changes the pixel
    // format.
    picture_converter_ =
        picture_convert_creator::create(format->get_width(), format->get_height(), format->get_pix_fmt(),
                                        format->get_width(), format->get_height(), encoder_pixel_format, scaling_flags);
}

void slideshow_produce_simple_impl::create_audio_encoder(const media_settings_ptr& tuned)
{
    orv_log_record(orv_log_info, "[slideshow_produce][create_audio_encoder]");
    audio_source* audio = require_side(source_, &av_source::audio, "[slideshow_produce][create_audio_encoder] null av_source",
                                       "[slideshow_produce][create_audio_encoder] null audio");
    const boost::shared_ptr<audio_format> format = audio->get_audio_format();
    if (!format)
        fail_unexpected("[slideshow_produce][create_audio_encoder] null audio_format");
    audio_encoder_ = audio_encoder_creator::create(kDefaultAudioCodecFactory, format, media_settings::create(tuned));
}

void slideshow_produce_simple_impl::create_media_muxer(const media_settings_ptr& tuned)
{
    orv_log_record(orv_log_info, "[slideshow_produce][create_media_muxer]");
    try {
        // A failure to create the output file becomes media_muxer::error_create_file with the path
        // and the errno (0 when none was attached), so the producer reports result_create_file.
        output_file_ = std::make_unique<replacement_file>(output_path_);
    } catch (const errors::failure& e) {
        const int* error = boost::get_error_info<boost::errinfo_errno>(e);
        BOOST_THROW_EXCEPTION(media_muxer::error_create_file() << boost::errinfo_file_name(output_path_)
                                                               << boost::errinfo_errno(error ? *error : 0));
    }
    // The muxer writes to the replacement file's own path; the output path is only reached through
    // commit.
    if (video_encoder_ && audio_encoder_)
        muxer_ = media_muxer_creator::create(tuned->get_param(media::keys::kMediaFormat), output_file_->path(),
                                             {video_encoder_->get_private_data(), audio_encoder_->get_private_data()});
    // Any part still null, including a muxer skipped for a missing encoder, stops setup here.
    if (!video_encoder_ || !picture_converter_ || !audio_encoder_ || !muxer_)
        fail_unexpected("[slideshow_produce] unexpected");
    road_ = std::make_unique<encode_road>(video_encoder_, audio_encoder_, muxer_);
    orv_log_record(orv_log_info, "[slideshow_produce] open encoders and media muxer...");
    // A throw from opening reaches the constructor's catch and becomes init_result_.
    road_->open();
    orv_log_record(orv_log_info, "[slideshow_produce] done.");
}

void slideshow_produce_simple_impl::produce(const slideshow_produce::OnProgress& on_progress,
                                            const slideshow_produce::OnFinish& on_finish)
{
    // A second render would share the encoders with the first.
    if (produced_) {
        // A second call returns without calling on_finish.
        orv_log_record(orv_log_error, "[slideshow_produce] produce called again");
        return;
    }
    produced_ = true;
    // Kept until the thread handle is stored: a render that fails at once may
    // drop every other reference first.
    const boost::shared_ptr<slideshow_produce_simple_impl> self = shared_from_this();
    // The thread's own reference keeps this object alive until the render has
    // ended. It is moved out of the thread's function object, which the
    // thread handle in this object keeps until a join: left there, it would
    // keep this object alive for ever when no one joins.
    render_thread_ = boost::thread([thread_self = self, on_progress, on_finish]() mutable {
        const boost::shared_ptr<slideshow_produce_simple_impl> keep = std::move(thread_self);
        // The callbacks are moved out for the same reason, so what they capture is released when
        // the render ends.
        const slideshow_produce::OnProgress progress = std::move(on_progress);
        const slideshow_produce::OnFinish finish = std::move(on_finish);
        keep->produce_impl(progress, finish);
    });
}

void slideshow_produce_simple_impl::pause()
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    // Takes effect at the render loop's next check, after the current frame and audio block.
    pause_requested_ = true;
}

void slideshow_produce_simple_impl::resume()
{
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        pause_requested_ = false;
    }
    // Notified after the lock is released, so the woken render thread can take the mutex at once.
    flags_changed_.notify_all();
}

void slideshow_produce_simple_impl::cancel()
{
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        cancel_requested_ = true;
    }
    flags_changed_.notify_all();
    // A thread cannot join itself, so a cancel from inside a render callback only sets the flag
    // and returns.
    if (rendering_here == this)
        return;
    // Otherwise the caller waits for the render to end; a cancel made before produce stays set and
    // stops the render at its first check.
    if (render_thread_.joinable())
        render_thread_.join();
}

std::string slideshow_produce_simple_impl::unreadable_photo() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    // Only a render ending in result_unreadable_photo sets this.
    return unreadable_photo_;
}

// Blocks while a pause is in effect and wakes on resume or cancel, a cancel winning over a pause;
// the flag is cleared as it is read, so one request is acted on once.
bool slideshow_produce_simple_impl::cancel_noticed()
{
    boost::unique_lock<boost::mutex> lock(mutex_);
    flags_changed_.wait(lock, [this] { return cancel_requested_ || !pause_requested_; });
    const bool cancelled = cancel_requested_;
    cancel_requested_ = false;
    return cancelled;
}

void slideshow_produce_simple_impl::produce_impl(const slideshow_produce::OnProgress& on_progress,
                                                 const slideshow_produce::OnFinish& on_finish)
{
    // Set for the whole render, callbacks included, so a cancel from this thread knows not to
    // join.
    rendering_here = this;
    slideshow_produce::Result result = slideshow_produce::result_done;
    try {
        // The switch is turned on even when setup failed, and switch_output_off below turns it off
        // on every path.
        if (output_enabled_)
            output_enabled_(true);
        // A failed setup yields its stored code without any frame being read.
        if (init_result_ != slideshow_produce::result_done) {
            result = init_result_;
            orv_log_record(orv_log_error, "unexpected error");
        } else {
            produce_impl_no_errors(on_progress);
            finish_output();
        }
    } catch (...) {
        result = result_of_current_exception();
        orv_log_record(orv_log_error, describe_current_exception());
        if (result == slideshow_produce::result_unreadable_photo) {
            // Under the mutex because unreadable_photo() may read it from another thread.
            boost::lock_guard<boost::mutex> lock(mutex_);
            unreadable_photo_ = unreadable_photo_of_current_exception();
        }
    }
    // Any result other than result_done, cancel included, removes the unfinished output.
    if (result != slideshow_produce::result_done)
        discard_output();
    // The switch goes off before on_finish runs.
    switch_output_off();
    if (on_finish) {
        try {
            on_finish(result);
        } catch (...) {
            orv_log_record(orv_log_error, "[slideshow_produce] finish callback: ", describe_current_exception());
        }
    }
    // Cleared after on_finish, so a cancel made from the finish callback does not try to join.
    rendering_here = nullptr;
}

void slideshow_produce_simple_impl::produce_impl_no_errors(const slideshow_produce::OnProgress& on_progress)
{
    orv_log_record(orv_log_info, "[slideshow_produce] start produce");
    std::clock_t last_progress_clock = std::clock();
    // Every render starts from the beginning of the source.
    source_->seek(0);
    video_source* video = source_->video();
    audio_source* audio = source_->audio();
    const double video_duration = video->get_duration();
    orv_log_record(orv_log_info, "[slideshow_produce] video duration: ", video_duration);
    orv_log_record(orv_log_info, "[slideshow_produce] audio duration: ", audio->get_duration());

    double last_report_pos = 0;
    video_data_ptr preview;
    bool video_done = false;
    bool audio_done = false;
    // Each pass reads at most one video frame and one audio block, so pause and cancel are checked
    // between them.
    while (!video_done || !audio_done) {
        // The output is removed after a cancel, so the encoders are not drained for it.
        if (cancel_noticed())
            BOOST_THROW_EXCEPTION(error_cancel());

        bool report = false;
        if (!video_done) {
            const video_data_timed_ptr frame = video->read_video();
            if (frame) {
                const double pos = video->get_current_pos();
                // Worked numbers: last report at 1000 and a frame at 1400 gives no report unless
                // 0.5 s of processor time passed; a frame at 1500 reports; position 0 always
                // reports.
                report = pos == 0 || pos - last_report_pos >= report_interval_ms ||
                         cpu_seconds_since(last_progress_clock) >= report_interval_cpu_s;
                if (report) {
                    last_report_pos = pos;
                    last_progress_clock = std::clock();
                    // The preview is a duplicate of the unconverted frame, made only for reported
                    // frames and only when a progress callback is set.
                    if (on_progress)
                        preview = frame->data->duplicate();
                }
                // A picture of the converter's pool, which the encoder takes by reference.
                const video_data_ptr converted = picture_converter_->convert(frame->data);
                road_->send_video(boost::make_shared<const video_data_timed>(
                    video_data_timed{converted, frame->duration, frame->position}));
            } else {
                // A null frame marks the video's end; end_video is sent once, since video_done
                // skips this block afterwards.
                road_->end_video();
                video_done = true;
            }
        }

        if (!audio_done) {
            // Audio is encoded up to the video's position, and no further
            // once the video has ended.
            const double gap = video->get_current_pos() - audio->get_current_pos();
            // For example, video at 2000 and audio at 1960 reads a block for the gap of 40; an
            // audio source that returns nothing has ended.
            if (gap > 0) {
                if (const audio_data_timed_ptr block = audio->read_audio(gap))
                    road_->send_audio(audio_encoder_queue::timed_block_ptr(block));
                else
                    audio_done = true;
            } else if (video_done) {
                audio_done = true;
            }
            // end_audio is sent once, as audio_done then skips this block.
            if (audio_done)
                road_->end_audio();
        }

        // After the video ends, every pass reports, with the last preview, until the audio is
        // done.
        if (on_progress && (report || video_done)) {
            // Capped at 100, and 100 for a zero or negative duration; position 4500 of 9000 gives
            // 50.
            const double percent =
                video_duration > 0 ? std::min(100.0, video->get_current_pos() * 100 / video_duration) : 100.0;
            last_progress_clock = std::clock();
            on_progress(percent, preview);
        }
    }
}

void slideshow_produce_simple_impl::finish_output()
{
    // The trailer makes the file playable (the mp4 index is written here);
    // only then does the file take the place of the output path.
    road_->close();
    // Reached only when close succeeded; a throw from close leaves the file uncommitted and
    // produce_impl discards it.
    output_file_->commit();
}

void slideshow_produce_simple_impl::discard_output() noexcept
{
    // The road's output thread stops writing before the muxer is closed.
    if (road_)
        road_->abandon();
    // Close errors are dropped, keeping this noexcept for use in the constructor's catch and after
    // a failed render.
    if (muxer_) {
        try {
            muxer_->close();
        } catch (...) {
            // The file goes anyway.
        }
    }
    // Released without commit, so nothing takes the place of the output path.
    output_file_.reset();
}

void slideshow_produce_simple_impl::switch_output_off() noexcept
{
    if (!output_enabled_)
        return;
    try {
        // A throwing switch is logged only; the finish callback still runs.
        output_enabled_(false);
    } catch (...) {
        orv_log_record(orv_log_error, "[slideshow_produce] output_enabled: ", describe_current_exception());
    }
}

} // namespace orvane::media::slideshow2
