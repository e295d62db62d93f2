#pragma once
// The plain buffer for interleaved formats: one byte queue of sample frames.

#include "media/ORVMemoryBufferSimple.h"
#include "orvane/media/audio_buffer.h"

namespace orvane::media {

class audio_buffer_same_format_impl : public audio_buffer::Impl {
public:
    // Throws errors::invalid_pointer for a null format.
    explicit audio_buffer_same_format_impl(const boost::shared_ptr<const audio_format>& format);

    // Throws audio_buffer::invalid_format for a block failing check_format.
    void push_back(const audio_data* block) override;
    audio_data_ptr pop_front(int samples) override;
    void push_back_raw(const uint8_t* data, size_t size) override;
    audio_format_ptr get_output_audio_format() const override { return format_; }
    int get_samples_count() const override;

    // Same channel count, sample format and channel layout as the buffer.
    bool check_format(const audio_data& block) const;

private:
    audio_format_ptr format_;
    orvane::details::memory_buffer_simple queue_;
};

} // namespace orvane::media
