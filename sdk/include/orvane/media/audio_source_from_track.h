#pragma once
// audio_source_from_track: an audio track seen as an always-enabled audio
// source (the slideshow's soundtrack as its media source's audio side).

#include "orvane/media/media_source.h"

namespace orvane::media {

class audio_track;

class audio_source_from_track : public audio_source {
public:
    // `track` is not owned and must outlive the source.
    explicit audio_source_from_track(audio_track* track) : track_(track) {}

    double get_duration() const override;
    double get_current_pos() const override;
    double skip(double length) override;
    bool enabled() const override { return true; }
    void enabled(bool) override {}
    audio_data_timed_ptr read_audio(double length) override;
    boost::shared_ptr<audio_format> get_audio_format() const override;

private:
    audio_track* track_;
};

} // namespace orvane::media
