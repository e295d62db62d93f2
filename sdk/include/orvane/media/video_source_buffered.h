#pragma once
// Reads another video source ahead on a thread of its own (up to 7 frames,
// at the priority of the thread that starts it: those frames are due within
// a few frame times), so producing a frame overlaps with consuming the one
// before. To seek, the owner stops the reader, moves the wrapped source and
// starts again:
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
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <cstdint>
#include <exception>
#include <limits>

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
    // As read_video, without waiting: false while the reader has no frame
    // queued for this position yet.
    bool try_read_video(video_data_timed_ptr& frame) override;
    // Never waits for the reader: queued frames that end at or before the
    // target go at once; when they do not reach it, the reader skips the
    // wrapped source by the rest before it reads on, and frames it made
    // meanwhile are dropped as they come. The frame whose time holds the
    // target is kept. Returns the position of the next frame to be read.
    double skip(double length) override;
    double get_current_pos() const override;

    double get_duration() const override { return source_.get_duration(); }
    bool enabled() const override { return source_.enabled(); }
    void enabled(bool on) override { source_.enabled(on); }
    boost::shared_ptr<video_format> get_video_format() const override { return source_.get_video_format(); }
    double get_frame_rate() const override { return source_.get_frame_rate(); }

private:
    // A frame the reader has read but not queued yet (an empty pointer is
    // an item too: the end of the source).
    using pending_frame = boost::optional<video_data_timed_ptr>;

    void main_thread();
    void read_ahead();
    bool process_commands(pending_frame& pending);
    // Takes a popped item; false when it ends before the skip target.
    bool take_frame(const video_data_timed_ptr& frame);
    bool is_stale(const video_data_timed_ptr& frame) const;
    bool is_running() const;
    void rethrow_failure() const;

    mutable boost::mutex mutex_;
    video_source& source_;
    utils::concurrent_queue<video_data_timed_ptr> frames_;
    boost::thread reader_;
    bool running_ = false;
    std::exception_ptr failure_;   // what ended the reader, until the next start
    double position_ = 0;   // of the next frame handed out
    bool stopping_ = false;
    bool skip_pending_ = false;   // the reader has yet to skip the wrapped source
    double skip_target_ = -std::numeric_limits<double>::infinity();   // frames ending at or before it are dropped
    double read_time_ns_ = 0;   // wall time inside the wrapped source's read_video
    uint64_t frames_read_ = 0;
};

} // namespace orvane::media
