/*
 * Opens file tracks either synchronously or on a detached thread that reports through a callback,
 * and makes silent tracks. A null path becomes an empty string in both open paths.
 */
#include "orvane/media/audio_track.h"
#include "orvane/orv_log.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

namespace orvane::media {

namespace {

// Runs on a detached thread that owns its copies of the arguments.
void open_audio_track_impl(const std::string& path, const boost::shared_ptr<const audio_format>& format, bool loop,
                           const audio_track_create::open_callback& callback)
{
    audio_track_ptr track;
    // On any failure the track stays null and the error is logged. The callback is still called,
    // with the null track.
    try {
        track = boost::make_shared<audio_track_file>(path, format, loop);
    } catch (...) {
        orv_log_record(orv_log_error, "[audio_track_create] cannot open \"", path,
                       "\": ", boost::current_exception_diagnostic_information());
    }
    if (callback)
        callback(track);
}

} // namespace

audio_track_ptr audio_track_create::open_audio(const char* path, const boost::shared_ptr<const audio_format>& format,
                                               bool loop)
{
    return boost::make_shared<audio_track_file>(path ? path : "", format, loop);
}

void audio_track_create::open_audio(const char* path, const boost::shared_ptr<const audio_format>& format, bool loop,
                                    open_callback callback)
{
    // The path is copied into a std::string before the thread starts, so the caller's buffer need
    // not outlive the call. The callback runs on the new thread, which nothing joins.
    boost::thread(open_audio_track_impl, std::string(path ? path : ""), format, loop, std::move(callback)).detach();
}

audio_track_ptr audio_track_create::empty_track(const boost::shared_ptr<const audio_format>& format)
{
    return boost::make_shared<audio_track_empty>(format);
}

} // namespace orvane::media
