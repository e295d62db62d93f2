/*
 * Builds audio filters that always work on interleaved float. Each push is converted from the
 * filter's format to float, changed in place by a subclass's process, and converted back into an
 * output converter. pop_front and the sample count read only that output side. The amplify filter
 * scales every sample by a gain. The envelope filter ramps the gain from one level to another
 * between two times, counted in samples since the last apply.
 */
#include "orvane/media/audio_filter.h"

#include "orvane/media/media_settings.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstdint>

namespace orvane::media {

namespace {

// Keeps processed samples inside the float range [-1, 1], so a gain above 1 cannot overflow when
// converted back to integer formats.
float clamp(float sample) { return std::min(1.0f, std::max(-1.0f, sample)); }

// Converts every push to interleaved float, transforms it, and converts it
// back to the filter's format, where pop_front finds it.
class audio_filter_impl_base : public audio_filter::Impl {
public:
    // The work format keeps the rate, channel count and layout but uses interleaved float. input_
    // converts from format_ to it and output_ converts back.
    explicit audio_filter_impl_base(const boost::shared_ptr<const audio_format>& format)
        : format_(audio_format::create(format)),
          work_format_(audio_format::create(format_->get_sample_rate(), orv_sample_fmt_flt,
                                            format_->get_channels_count(), format_->get_channel_layout())),
          input_(audio_convert_utils::create_resample_convert(work_format_, format_)),
          output_(audio_convert_utils::create_resample_convert(format_, work_format_))
    {
    }

    void push_back(const audio_data* block) override
    {
        input_->push_back(block);
        transform();
    }
    // Bytes go to the input converter unconverted: in the work format
    // whenever that converter resamples.
    void push_back_raw(const uint8_t* data, size_t size) override
    {
        input_->push_back_raw(data, size);
        transform();
    }
    audio_data_ptr pop_front(int samples) override { return output_->pop_front(samples); }
    audio_format_ptr get_output_audio_format() const override { return output_->get_output_audio_format(); }
    int get_samples_count() const override { return output_->get_samples_count(); }

protected:
    // Changes `frames` interleaved frames of `channels` float samples.
    virtual void process(float* samples, int64_t frames, int channels) = 0;

    int sample_rate() const { return format_->get_sample_rate(); }

private:
    // Drains everything the input converter holds. An empty block is skipped by process but still
    // pushed to the output.
    void transform()
    {
        audio_data_ptr block = input_->pop_front(input_->get_samples_count());
        if (block->get_samples_count() > 0) {
            process(reinterpret_cast<float*>(block->lock_data()), block->get_samples_count(),
                    block->get_channels_count());
            block->unlock_data();
        }
        output_->push_back(block.get());
    }

    audio_format_ptr format_;
    audio_format_ptr work_format_;
    audio_convert_ptr input_;
    audio_convert_ptr output_;
};

class audio_filter_amplify_impl : public audio_filter_impl_base {
public:
    using audio_filter_impl_base::audio_filter_impl_base;

    void apply(const media_settings* settings) override
    {
        if (settings)
            gain_ = settings->get_param<double>("gain");
    }

protected:
    void process(float* samples, int64_t frames, int channels) override
    {
        // Interleaved layout: the buffer holds frames times channels floats, all scaled alike.
        const int64_t count = frames * channels;
        for (int64_t i = 0; i < count; ++i)
            samples[i] = clamp(static_cast<float>(static_cast<double>(samples[i]) * gain_));
    }

private:
    // A gain of 1 leaves samples unchanged, which is the state before any apply or after an apply
    // with null settings.
    double gain_ = 1;
};

class audio_filter_envelope_impl : public audio_filter_impl_base {
public:
    using audio_filter_impl_base::audio_filter_impl_base;

    void apply(const media_settings* settings) override
    {
        // Resetting the count restarts the ramp at the next pushed sample, even when settings are
        // null and the old times are kept.
        processed_ = 0;
        if (!settings)
            return;
        t0_ = settings->get_param<double>("t0");
        l0_ = settings->get_param<double>("l0");
        t1_ = settings->get_param<double>("t1");
        l1_ = settings->get_param<double>("l1");
        // Times are in milliseconds and become sample indices: at 44100 Hz, t0 = 500 gives s0 =
        // 22050.
        s0_ = static_cast<int64_t>(sample_rate() * (t0_ / 1000));
        s1_ = static_cast<int64_t>(sample_rate() * (t1_ / 1000));
    }

protected:
    void process(float* samples, int64_t frames, int channels) override
    {
        for (int64_t i = 0; i < frames; ++i) {
            // The position is absolute since apply, so a ramp spans several pushes without
            // restarting.
            const float gain = gainAt(processed_ + i);
            float* frame = samples + i * channels;
            for (int c = 0; c < channels; ++c)
                frame[c] = clamp(frame[c] * gain);
        }
        processed_ += frames;
    }

private:
    // l0 before the ramp, l1 after it, linear between. Two points on the
    // same sample make a step to l1 there.
    float gainAt(int64_t j) const
    {
        if (j < s0_)
            return static_cast<float>(l0_);
        if (j > s1_ || s1_ == s0_)
            return static_cast<float>(l1_);
        // Example: s0 = 0, s1 = 100, l0 = 1, l1 = 0 and j = 25 give 1 + (0 - 1) * 25 / 100 = 0.75.
        return static_cast<float>(l0_ + (l1_ - l0_) * static_cast<double>(j - s0_) / static_cast<double>(s1_ - s0_));
    }

    double t0_ = 0;
    double t1_ = 0;
    double l0_ = 0;
    double l1_ = 0;
    int64_t s0_ = 0;
    int64_t s1_ = 0;
    int64_t processed_ = 0;
};

} // namespace

audio_filter_amplify::audio_filter_amplify(const boost::shared_ptr<const audio_format>& format)
    : audio_filter(new audio_filter_amplify_impl(format))
{
}

audio_filter_envelope::audio_filter_envelope(const boost::shared_ptr<const audio_format>& format)
    : audio_filter(new audio_filter_envelope_impl(format))
{
}

audio_filter_ptr audio_filters_utils::create_amplify(const boost::shared_ptr<const audio_format>& format)
{
    return boost::make_shared<audio_filter_amplify>(format);
}

} // namespace orvane::media
