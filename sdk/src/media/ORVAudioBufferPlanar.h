#pragma once
// The plain buffer for planar formats: one byte queue per channel.

#include "media/ORVMemoryBufferSimple.h"
#include "orvane/media/audio_buffer.h"

#include <memory>

namespace orvane::media {

class audio_buffer_planar_impl : public audio_buffer::Impl {
public:
    // Throws errors::invalid_pointer for a null format.
    explicit audio_buffer_planar_impl(const boost::shared_ptr<const audio_format>& format);

    // Null is ignored; a block whose size is not FFmpeg's size of its samples
    // (alignment 1) throws errors::unexpected.
    void push_back(const audio_data* block) override;
    audio_data_ptr pop_front(int samples) override;
    void push_back_raw(const uint8_t* data, size_t size) override;
    audio_format_ptr get_output_audio_format() const override { return format_; }
    int get_samples_count() const override { return static_cast<int>(samples_); }

private:
    audio_format_ptr format_;
    int64_t samples_ = 0;
    std::unique_ptr<orvane::details::memory_buffer_simple[]> channels_;
};

} // namespace orvane::media
