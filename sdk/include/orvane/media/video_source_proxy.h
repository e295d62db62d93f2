#pragma once
// video_source_proxy: a video source that forwards to another one, which
// its owner may swap (the slideshow points it at its renderer or at the
// renderer's read-ahead). Without a target it is an empty source. Swap the
// target only while no consumer is inside one of its calls.

#include "orvane/media/media_source.h"

#include <atomic>

namespace orvane::media {

class video_source_proxy : public video_source {
public:
    explicit video_source_proxy(video_source* target = nullptr) : target_(target) {}

    void set_target(video_source* target) { target_.store(target); }
    video_source* target() const { return target_.load(); }

    double get_duration() const override;
    double get_current_pos() const override;
    double skip(double length) override;
    bool enabled() const override;
    void enabled(bool on) override;
    video_data_timed_ptr read_video() override;
    bool try_read_video(video_data_timed_ptr& frame) override;
    boost::shared_ptr<video_format> get_video_format() const override;
    double get_frame_rate() const override;

private:
    std::atomic<video_source*> target_;
};

} // namespace orvane::media
