#pragma once
// The resampling converter over FFmpeg's SwrContext.

#include "media/ORVFixedMemoryBuffer.h"
#include "ffmpeg/av_owners.h"
#include "orvane/media/audio_buffer.h"

namespace orvane::media {

namespace details {
using SwrContextFree_ = ffmpeg::swr_context_free;
}

class ff_swresample_impl : public audio_buffer::Impl {
public:
    ff_swresample_impl(const boost::shared_ptr<const audio_format>& input,
                       const boost::shared_ptr<const audio_format>& output);

    // Converts the block into the output buffer; null drains the resampler.
    void push_back(const audio_data* block) override;
    audio_data_ptr pop_front(int samples) override { return output_->pop_front(samples); }
    // Bytes already in the output format, queued unconverted.
    void push_back_raw(const uint8_t* data, size_t size) override { output_->push_back_raw(data, size); }
    audio_format_ptr get_output_audio_format() const override { return output_->get_output_audio_format(); }
    int get_samples_count() const override { return output_->get_samples_count(); }

private:
    boost::shared_ptr<SwrContext> context_;
    audio_buffer_ptr output_;
    utils::fixed_memory_buffer scratch_;
    audio_format_ptr input_format_;
    audio_format_ptr output_format_;
    // Output bytes to expect per input byte.
    double byte_ratio_;
};

} // namespace orvane::media
