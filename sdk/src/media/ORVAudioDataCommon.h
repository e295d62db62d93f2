#pragma once
// The implementation of audio_data_common: a buffer, the part of it that
// holds samples, and the layout properties.

#include "orvane/media/audio_data.h"

namespace orvane::media {

class audio_data_common_impl : public audio_data::Impl {
public:
    audio_data_common_impl() = default;
    explicit audio_data_common_impl(const audio_format& format);
    ~audio_data_common_impl() override;

    // Releases an owned buffer first. A mode other than the three keeps the
    // buffer and recounts the samples from its capacity.
    void set_buffer(uint8_t* buffer, size_t size, audio_data_common::OwnBuffer own);
    void set_properties(int sample_rate, int channels, orv_sample_format_t sample_format, int sample_align,
                        int64_t channel_layout);
    // Grows the buffer to at least `size` bytes, keeping the samples held.
    void resize(size_t size);

    const uint8_t* get_raw_data() const override { return buffer_; }
    int get_raw_size() const override { return raw_size_; }
    int get_sample_align() const override;
    int get_samples_count() const override { return samples_count_; }
    orv_sample_format_t get_sample_format() const override { return sample_format_; }
    int64_t get_channel_layout() const override { return channel_layout_; }
    int get_channels_count() const override { return channels_; }
    int get_bits_per_sample() const override { return bits_per_sample_; }
    uint8_t* lock_data() override { return buffer_; }
    void unlock_data() override {}

private:
    void release();
    void count_samples(size_t bytes);

    uint8_t* buffer_ = nullptr;
    int64_t capacity_ = 0;
    int raw_size_ = 0;
    bool owns_buffer_ = false;
    int samples_count_ = 0;
    orv_sample_format_t sample_format_ = orv_sample_fmt_none;
    int64_t channel_layout_ = 0;
    int channels_ = 0;
    int bits_per_sample_ = 0;
    int sample_rate_ = 0;
    int64_t count_align_ = 0;
};

} // namespace orvane::media
