#pragma once
// locked_audio_track: another audio track seen through a mutex. The
// slideshow's soundtrack chain (fade-out over a proxy) is read by the
// player's or the producer's thread while the GUI thread replaces the music
// or a timeline change moves the fade; every call holds the same mutex as
// those changes.

#include "orvane/media/audio_track.h"

#include <boost/thread/mutex.hpp>

namespace orvane::media::slideshow2 {

class locked_audio_track : public audio_track {
public:
    // Neither is owned; both must outlive this track.
    locked_audio_track(audio_track& track, boost::mutex& mutex) : track_(track), mutex_(mutex) {}

    double get_duration() const override;
    double get_current_pos() const override;
    double skip(double length) override;
    double seek(double position) override;
    audio_data_timed_ptr read_audio(double length) override;
    boost::shared_ptr<audio_format> get_audio_format() const override;

private:
    audio_track& track_;
    boost::mutex& mutex_;
};

} // namespace orvane::media::slideshow2
