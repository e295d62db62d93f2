/*
 * Interleaved audio buffer. Pushed blocks are appended as raw bytes to one byte queue, the sample
 * count is the queue's byte size divided by the sample alignment, and pop_front copies whole
 * sample frames into a new block that owns its buffer.
 */
#include "media/ORVAudioBufferSameFormat.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace orvane::media {

audio_buffer_same_format_impl::audio_buffer_same_format_impl(const boost::shared_ptr<const audio_format>& format)
{
    if (!format)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    // Only rate, sample format, channel count and layout are copied. The alignment used for
    // counting is whatever audio_format::create yields for them.
    format_ = audio_format::create(format->get_sample_rate(), format->get_sample_format(),
                                   format->get_channels_count(), format->get_channel_layout());
}

bool audio_buffer_same_format_impl::check_format(const audio_data& block) const
{
    // Sample rate is not compared, so a block at another rate is accepted as is.
    return block.get_channels_count() == format_->get_channels_count() &&
           block.get_sample_format() == format_->get_sample_format() &&
           block.get_channel_layout() == format_->get_channel_layout();
}

void audio_buffer_same_format_impl::push_back(const audio_data* block)
{
    if (!block)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    if (!check_format(*block))
        BOOST_THROW_EXCEPTION(audio_buffer::invalid_format());
    queue_.push(block->get_raw_data(), static_cast<size_t>(block->get_raw_size()));
}

void audio_buffer_same_format_impl::push_back_raw(const uint8_t* data, size_t size)
{
    // Raw bytes are not checked against the alignment. A trailing partial frame stays queued but
    // is not counted.
    if (data)
        queue_.push(data, size);
}

int audio_buffer_same_format_impl::get_samples_count() const
{
    const int align = format_->get_sample_align();
    // With signed 16-bit stereo the alignment is 4, so 10 queued bytes count as 2 samples with 2
    // bytes left over. An alignment of zero or less counts 0.
    return align > 0 ? static_cast<int>(queue_.size() / static_cast<size_t>(align)) : 0;
}

audio_data_ptr audio_buffer_same_format_impl::pop_front(int samples)
{
    // Compared as unsigned, so a negative count takes everything.
    const size_t wanted = std::min<size_t>(static_cast<unsigned>(samples), get_samples_count());
    // Only whole frames are taken. For example, 3 samples at alignment 4 is 12 bytes.
    const size_t bytes = wanted * static_cast<size_t>(std::max(format_->get_sample_align(), 0));
    uint8_t* buffer = audio_data_common::alloc_buffer(bytes);
    const size_t copied = queue_.pop(buffer, bytes);
    // The block is sized by the bytes actually popped and takes ownership of the buffer.
    return boost::make_shared<audio_data_common>(format_, buffer, copied, audio_data_common::take_buffer);
}

} // namespace orvane::media
