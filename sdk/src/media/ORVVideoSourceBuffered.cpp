#include "orvane/media/video_source_buffered.h"

#include "orvane/orv_log.h"

#include <boost/exception/diagnostic_information.hpp>

#include <chrono>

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
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        running_ = true;
        command_ = command_none;
        failure_ = nullptr;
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
        command_ = command_stop;
    }
    reader_.join();
    boost::lock_guard<boost::mutex> lock(mutex_);
    command_ = command_none;
}

bool video_source_buffered::is_running() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return running_;
}

video_data_timed_ptr video_source_buffered::read_video()
{
    video_data_timed_ptr frame;
    while (!frames_.timed_wait_and_pop(frame, pollStep)) {
        if (!is_running()) {
            // Nothing more arrives: what the reader queued before it ended, if anything.
            if (!frames_.try_pop(frame))
                rethrow_failure();
            break;
        }
    }
    if (frame) {
        boost::lock_guard<boost::mutex> lock(mutex_);
        position_ += frame->duration;
    }
    return frame;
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
    boost::unique_lock<boost::mutex> lock(mutex_);
    if (!running_)
        return position_;
    command_ = command_skip;
    skip_length_ = length;
    command_done_.wait(lock, [this] { return command_ == command_none || !running_; });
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
        const double start = source_.get_current_pos();
        {
            boost::lock_guard<boost::mutex> lock(mutex_);
            position_ = start;
        }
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
    command_done_.notify_all();
}

void video_source_buffered::read_ahead()
{
    pending_frame pending;
    while (process_command(pending)) {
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

bool video_source_buffered::process_command(pending_frame& pending)
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    switch (command_) {
    case command_none:
        return true;
    case command_stop:
        command_ = command_none;
        command_done_.notify_one();
        return false;
    case command_skip:
        skip_queued(pending);
        command_ = command_none;
        command_done_.notify_one();
        return true;
    default:
        return false;
    }
}

// Under the mutex. Frames already read are dropped first, the queued ones
// and then the one waiting for room; only what they do not cover is skipped
// in the wrapped source. A skip met by frames already read keeps the rest of
// them and leaves the position at the end of the dropped ones.
void video_source_buffered::skip_queued(pending_frame& pending)
{
    const double target = position_ + skip_length_;
    while (target > position_) {
        video_data_timed_ptr frame;
        if (!frames_.try_pop(frame)) {
            if (!pending)
                break;
            frame = *pending;
            pending.reset();
        }
        if (!frame)
            break;   // the end of the source
        position_ += frame->duration;
    }
    if (target > position_) {
        source_.skip(target - position_);
        position_ = source_.get_current_pos();
    }
}

} // namespace orvane::media
