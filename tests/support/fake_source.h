#pragma once
// A media source made in memory: audio (a 440 Hz sine in the player's own
// output format) and/or video (numbered 40 ms frames of a few RGB pixels),
// with counters of what the player did to it. The audio stream may be read
// on PortAudio's thread while the test waits on the GUI thread.

#include "orvane/media/audio_data.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/media_source.h"
#include "orvane/media/video_data.h"
#include "orvane/media/video_format.h"

#include <boost/make_shared.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace framory::test {

// A picture of 4 x 2 packed RGB pixels.
class TestPicture : public orvane::media::video_data {
    class Impl : public orvane::media::video_data::Impl {
    public:
        int get_width() const override { return 4; }
        int get_height() const override { return 2; }
        orvane::media::orv_pixel_format_t get_pixel_format() const override { return 2; }   // RGB24
        uint8_t* get_data() const override { return const_cast<uint8_t*>(pixels.data()); }
        int get_data_size() const override { return int(pixels.size()); }
        int get_planes_count() const override { return 1; }
        uint8_t* get_plane(int plane) const override { return plane == 0 ? get_data() : nullptr; }
        int get_line_size(int plane) const override { return plane == 0 ? 12 : 0; }
        std::vector<uint8_t> pixels = std::vector<uint8_t>(24, 0);
    };

public:
    TestPicture() : video_data(new Impl) {}
};

// A video stream of `frames` frames of 40 ms; skip and read are recorded.
// While `ready` is false, try_read_video finds no frame.
class FakeVideo : public orvane::media::video_source {
public:
    explicit FakeVideo(int frames) : frames_(frames) {}

    orvane::media::video_data_timed_ptr read_video() override
    {
        ++reads;
        if (position_ >= frames_ * 40.0)
            return {};
        auto frame = boost::make_shared<orvane::media::video_data_timed>(
            orvane::media::video_data_timed{boost::make_shared<TestPicture>(), 40.0, position_});
        position_ += 40;
        lastMade = frame;
        return frame;
    }
    // A producer that is behind has no frame ready.
    bool try_read_video(orvane::media::video_data_timed_ptr& frame) override
    {
        if (!ready)
            return false;
        frame = read_video();
        return true;
    }
    boost::shared_ptr<orvane::media::video_format> get_video_format() const override
    {
        return orvane::media::video_format::create(1280, 720, 2);
    }
    double get_frame_rate() const override { return 25; }
    double get_duration() const override { return frames_ * 40.0; }
    double get_current_pos() const override { return position_; }
    double skip(double length) override
    {
        skips.push_back(length);
        position_ += length;
        return position_;
    }
    bool enabled() const override { return true; }
    void enabled(bool) override {}
    void seek(double position) { position_ = position; }

    int reads = 0;
    std::vector<double> skips;
    bool ready = true;
    orvane::media::video_data_timed_ptr lastMade;

private:
    int frames_;
    double position_ = 0;
};

// An audio stream of `duration` ms; counts how often its end was reached.
class FakeAudio : public orvane::media::audio_source {
public:
    explicit FakeAudio(double duration) : duration_(duration) {}

    orvane::media::audio_data_timed_ptr read_audio(double length) override
    {
        std::this_thread::sleep_for(readTime_.load());
        std::lock_guard<std::mutex> lock(mutex_);
        if (position_ >= duration_) {
            ++ends_;
            changed_.notify_all();
            return {};
        }
        length = std::min(std::max(length, blockMs_), duration_ - position_);
        const double frequency = position_ >= highFrom_ ? 880 : 440;
        auto block = boost::make_shared<orvane::media::audio_data_timed>(orvane::media::audio_data_timed{
            orvane::media::audio_data::create_sin(format_, length, frequency, 0.25), length, position_});
        position_ += length;
        return block;
    }
    boost::shared_ptr<orvane::media::audio_format> get_audio_format() const override { return format_; }
    double get_duration() const override { return duration_; }
    double get_current_pos() const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return position_;
    }
    double skip(double length) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return position_ += length;
    }
    bool enabled() const override { return true; }
    void enabled(bool) override {}
    void seek(double position)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        position_ = position;
    }

    // Reads return at least `blockMs` (as a decoder returns whole packets);
    // blocks starting at `highFrom` or later hold 880 Hz instead of 440 Hz.
    void shape(double blockMs, double highFrom)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        blockMs_ = blockMs;
        highFrom_ = highFrom;
    }

    // Every read first waits this long, as a decoder waiting for its file or
    // for a lock that another thread holds.
    void slowReads(std::chrono::milliseconds time) { readTime_ = time; }

    int ends() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return ends_;
    }
    // Blocks (no event loop) until the end was reached `count` times.
    bool waitForEnds(int count, int deadlineMs)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(deadlineMs), [&] { return ends_ >= count; });
    }

private:
    const double duration_;
    const boost::shared_ptr<orvane::media::audio_format> format_ =
        orvane::media::audio_format::create(44100, orvane::media::orv_sample_fmt_flt, 2, 3);
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    double position_ = 0;
    double blockMs_ = 0;
    double highFrom_ = 1e300;
    int ends_ = 0;
    std::atomic<std::chrono::milliseconds> readTime_{std::chrono::milliseconds(0)};
};

// Either stream may be left out (0 frames / 0 ms).
class FakeSource : public orvane::media::av_source {
    class Impl : public orvane::media::av_source::Impl {
    public:
        Impl(int frames, double audioDuration)
            : video_(frames > 0 ? new FakeVideo(frames) : nullptr),
              audio_(audioDuration > 0 ? new FakeAudio(audioDuration) : nullptr)
        {
        }
        orvane::media::video_source* video() override { return video_.get(); }
        orvane::media::audio_source* audio() override { return audio_.get(); }
        void seek(double position) override
        {
            ++seeks;
            if (onSeek)
                onSeek(position);
            if (video_)
                video_->seek(position);
            if (audio_)
                audio_->seek(position);
        }
        void apply_settings(boost::shared_ptr<orvane::media_settings>) override {}

        std::unique_ptr<FakeVideo> video_;
        std::unique_ptr<FakeAudio> audio_;
        int seeks = 0;
        std::function<void(double)> onSeek;
    };

public:
    FakeSource(int frames, double audioDuration) : FakeSource(new Impl(frames, audioDuration)) {}

    FakeVideo* fakeVideo() const { return impl_->video_.get(); }
    FakeAudio* fakeAudio() const { return impl_->audio_.get(); }
    int seeks() const { return impl_->seeks; }
    void onSeek(std::function<void(double)> call) { impl_->onSeek = std::move(call); }

private:
    explicit FakeSource(Impl* impl) : av_source(impl), impl_(impl) {}
    Impl* impl_;   // owned by av_source
};

} // namespace framory::test
