#pragma once
// Reads another video source ahead on a thread of its own (up to 7 frames),
// so producing a frame overlaps with consuming the one before. To seek, the
// owner stops the reader, moves the wrapped source and starts again:
//
//     video_source_buffered buffered(renderer);
//     buffered.start();
//     while (auto frame = buffered.read_video()) encode(frame);
//     buffered.stop(); renderer.seek(t); buffered.start();
//
// While the reader runs, only it touches the wrapped source.

#include "orvane/media/media_source.h"
#include "orvane/utils/concurrent_queue.h"

#include <boost/optional.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <cstdint>
#include <exception>

namespace orvane::media {

class video_source_buffered : public video_source {
public:
    // `source` is not owned and must outlive the wrapper.
    explicit video_source_buffered(video_source& source);
    // Stops the reader and logs the time spent in the wrapped source.
    ~video_source_buffered() override;
    video_source_buffered(const video_source_buffered&) = delete;
    video_source_buffered& operator=(const video_source_buffered&) = delete;

    // Stops a running reader, drops what it queued and reads afresh from
    // the wrapped source's position. Throws boost::thread_resource_error.
    void start();
    // Returns at once when no reader runs.
    void stop();

    // The next frame; empty once the wrapped source is exhausted, or at once
    // when no reader runs (not started or stopped). A failure of the wrapped
    // source ends the reader: it is logged, and thrown here once the frames
    // read before it are handed out (a failed render never looks finished).
    video_data_timed_ptr read_video() override;
    // Drops queued frames first and skips the wrapped source by the rest.
    double skip(double length) override;
    double get_current_pos() const override;

    double get_duration() const override { return source_.get_duration(); }
    bool enabled() const override { return source_.enabled(); }
    void enabled(bool on) override { source_.enabled(on); }
    boost::shared_ptr<video_format> get_video_format() const override { return source_.get_video_format(); }
    double get_frame_rate() const override { return source_.get_frame_rate(); }

private:
    enum command : int { command_none = 0, command_skip = 1, command_stop = 2 };

    // A frame the reader has read but not queued yet (an empty pointer is
    // an item too: the end of the source).
    using pending_frame = boost::optional<video_data_timed_ptr>;

    void main_thread();
    void read_ahead();
    bool process_command(pending_frame& pending);
    void skip_queued(pending_frame& pending);
    bool is_running() const;
    void rethrow_failure() const;

    mutable boost::mutex mutex_;
    boost::condition_variable command_done_;
    video_source& source_;
    utils::concurrent_queue<video_data_timed_ptr> frames_;
    boost::thread reader_;
    bool running_ = false;
    std::exception_ptr failure_;   // what ended the reader, until the next start
    double position_ = 0;
    int command_ = command_none;
    double skip_length_ = 0;
    double read_time_ns_ = 0;   // wall time inside the wrapped source's read_video
    uint64_t frames_read_ = 0;
};

} // namespace orvane::media
