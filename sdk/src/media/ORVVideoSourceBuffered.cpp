#include "orvane/media/video_source_buffered.h"

#include "orvane/orv_log.h"

#include <boost/exception/diagnostic_information.hpp>

#include <algorithm>
#include <chrono>
#include <limits>

namespace orvane::media {

namespace {
// How long the reader waits to queue a frame, and the owner for a frame,
// before looking at commands and the reader's state again.
const boost::posix_time::milliseconds pollStep(10);
constexpr size_t readAhead = 7;
} // namespace

video_source_buffered::video_source_buffered(video_source& source) : source_(source), frames_(readAhead) {}

video_source_buffered::~video_source_buffered()
{
    stop();
    orv_log_record(orv_log_info, "[video_source_buffered] total read time: ", static_cast<long long>(read_time_ns_));
    const double fps = read_time_ns_ > 0 ? frames_read_ / (read_time_ns_ / 1e9) : 0.0;
    orv_log_record(orv_log_info, "[video_source_buffered] avg read fps: ", fps);
}

void video_source_buffered::start()
{
    stop();
    frames_.clear();
    const double from = source_.get_current_pos();
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        running_ = true;
        stopping_ = false;
        skip_pending_ = false;
        skip_target_ = -std::numeric_limits<double>::infinity();
        failure_ = nullptr;
        position_ = from;
    }
    try {
        reader_ = boost::thread(&video_source_buffered::main_thread, this);
    } catch (...) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        running_ = false;
        throw;
    }
}

void video_source_buffered::stop()
{
    if (!reader_.joinable())
        return;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        stopping_ = true;
    }
    reader_.join();
    boost::lock_guard<boost::mutex> lock(mutex_);
    stopping_ = false;
}

bool video_source_buffered::is_running() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return running_;
}

// Under the mutex.
bool video_source_buffered::is_stale(const video_data_timed_ptr& frame) const
{
    return frame && frame->position + frame->duration <= skip_target_;
}

bool video_source_buffered::take_frame(const video_data_timed_ptr& frame)
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (is_stale(frame))
        return false;
    if (frame)
        position_ = frame->position + frame->duration;
    return true;
}

video_data_timed_ptr video_source_buffered::read_video()
{
    video_data_timed_ptr frame;
    for (;;) {
        if (!frames_.timed_wait_and_pop(frame, pollStep)) {
            if (is_running())
                continue;
            // Nothing more arrives: what the reader queued before it ended, if anything.
            if (!frames_.try_pop(frame)) {
                rethrow_failure();
                return {};
            }
        }
        if (take_frame(frame))
            return frame;
    }
}

bool video_source_buffered::try_read_video(video_data_timed_ptr& frame)
{
    video_data_timed_ptr next;
    for (;;) {
        if (!frames_.try_pop(next)) {
            if (is_running())
                return false;
            if (!frames_.try_pop(next)) {
                rethrow_failure();
                frame.reset();
                return true;
            }
        }
        if (take_frame(next)) {
            frame = std::move(next);
            return true;
        }
    }
}

void video_source_buffered::rethrow_failure() const
{
    std::exception_ptr failure;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        failure = failure_;
    }
    if (failure)
        std::rethrow_exception(failure);
}

double video_source_buffered::skip(double length)
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    if (!running_ || !(length > 0))
        return position_;
    position_ += length;
    skip_target_ = std::max(skip_target_, position_);
    frames_.pop_while([this](const video_data_timed_ptr& frame) { return is_stale(frame); });
    skip_pending_ = true;
    return position_;
}

double video_source_buffered::get_current_pos() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return position_;
}

void video_source_buffered::main_thread()
{
    try {
        read_ahead();
    } catch (...) {
        // An exception must not leave this thread: the process would end.
        // The reading side gets it instead.
        orv_log_record(orv_log_error, "[video_source_buffered] reader stopped: ",
                       boost::current_exception_diagnostic_information());
        boost::lock_guard<boost::mutex> lock(mutex_);
        failure_ = std::current_exception();
    }
    boost::lock_guard<boost::mutex> lock(mutex_);
    running_ = false;
}

void video_source_buffered::read_ahead()
{
    pending_frame pending;
    while (process_commands(pending)) {
        if (!pending) {
            const auto begin = std::chrono::steady_clock::now();
            pending = source_.read_video();
            read_time_ns_ +=
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
            ++frames_read_;
        }
        // A full queue for 10 ms: look at the commands, then offer it again.
        if (frames_.timed_push(*pending, pollStep))
            pending.reset();
    }
}

// False once the owner stops the reader. A skip drops the frames already
// read that end before its target, the queued ones and the one waiting for
// room; the wrapped source skips only what they did not reach, outside the
// lock, so the owner never waits for it.
bool video_source_buffered::process_commands(pending_frame& pending)
{
    double target = 0;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (stopping_)
            return false;
        if (!skip_pending_)
            return true;
        skip_pending_ = false;
        target = skip_target_;
        frames_.pop_while([this](const video_data_timed_ptr& frame) { return is_stale(frame); });
        if (pending && is_stale(*pending))
            pending.reset();
    }
    const double reached = source_.get_current_pos();
    if (target > reached)
        source_.skip(target - reached);
    return true;
}

} // namespace orvane::media
