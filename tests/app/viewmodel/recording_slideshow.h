#pragma once
// A slideshow document that only records what the view models hand it: every
// settings map and the current soundtrack. For checks the real engine does
// not let us read back.
#include "orvane/media/audio_track.h"
#include "orvane/media/media_settings.h"
#include "orvane/slideshow2/slideshow.h"

#include <boost/make_shared.hpp>

#include <mutex>
#include <vector>

namespace framory::test {

class RecordingSlideshow : public orvane::media::slideshow2::slideshow {
public:
    // applied grows by one entry per apply_settings call, in call order. audio holds only the
    // latest track. audioCalls counts every set_audio call, including calls with a null track.
    struct Record {
        std::vector<orvane::media_settings_ptr> applied;
        boost::shared_ptr<orvane::media::audio_track> audio;
        int audioCalls = 0;
    };

    static boost::shared_ptr<RecordingSlideshow> create()
    {
        auto* impl = new Recorder;
        boost::shared_ptr<RecordingSlideshow> show(new RecordingSlideshow(impl));
        // record_ points into the Recorder object itself, so it shows every later call that
        // reaches that Recorder without copying anything.
        show->record_ = &impl->record;
        return show;
    }

    // The constructor is private, so every instance comes from create() and record_ is set before
    // any caller can reach this.
    Record& record() { return *record_; }

private:
    using slide_ptr = orvane::media::slideshow2::slide_ptr;

    struct Recorder : Impl {
        boost::shared_ptr<orvane::media::av_source> get_slideshow_source() override { return {}; }
        slide_ptr insert_slide(std::size_t) override { return {}; }
        slide_ptr add_slide() override { return {}; }
        void move_slide(std::size_t, std::size_t) override {}
        void remove_slide(std::size_t) override {}
        slide_ptr get_slide(std::size_t) override { return {}; }
        // With zero slides reported and index_of always 0, code under test sees an empty
        // slideshow, whatever was added to it.
        std::size_t get_slides_count() const override { return 0; }
        std::size_t index_of(const slide_ptr&) const override { return 0; }
        void clear() override {}
        void set_audio(boost::shared_ptr<orvane::media::audio_track> track) override
        {
            record.audio = std::move(track);
            ++record.audioCalls;
        }
        void apply_settings(boost::shared_ptr<orvane::media_settings> settings) override
        {
            record.applied.push_back(std::move(settings));
        }
        void output_enabled(bool) override {}
        void require_photos(bool) override {}
        void on_change_timeline() override {}
        void on_change_video_format() override {}

        Record record;
    };

    explicit RecordingSlideshow(Impl* impl) : slideshow(impl) {}

    Record* record_ = nullptr;
};

} // namespace framory::test
