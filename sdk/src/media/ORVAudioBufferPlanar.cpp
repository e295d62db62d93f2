#include "media/ORVAudioBufferPlanar.h"

#include "orvane/media/audio_format.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace orvane::media {

namespace {

// The size of `samples` planar samples in FFmpeg's layout with alignment 1
// (the planes back to back), and the size of one plane through `plane_size`;
// negative, as FFmpeg's av_samples_get_buffer_size, for no samples, no
// channels, an unknown format or a size beyond int.
int planarSize(const audio_format& format, int samples, int* plane_size)
{
    const int sampleSize = audio_sample_format_bits(format.get_sample_format()) / 8;
    const int channels = format.get_channels_count();
    if (sampleSize <= 0 || samples <= 0 || channels <= 0 ||
        int64_t{channels} * samples > (INT_MAX - channels) / sampleSize)
        return -1;
    *plane_size = samples * sampleSize;
    return *plane_size * channels;
}

} // namespace

audio_buffer_planar_impl::audio_buffer_planar_impl(const boost::shared_ptr<const audio_format>& format)
{
    if (!format)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    format_ = format->duplicate();
    channels_.reset(new orvane::details::memory_buffer_simple[std::max(format_->get_channels_count(), 0)]);
}

void audio_buffer_planar_impl::push_back(const audio_data* block)
{
    if (!block || block->get_samples_count() == 0)
        return;
    const int samples = block->get_samples_count();
    int planeSize = 0;
    if (block->get_raw_size() != planarSize(*format_, samples, &planeSize))
        BOOST_THROW_EXCEPTION(errors::unexpected());
    const size_t bytes = static_cast<size_t>(samples) * static_cast<size_t>(format_->get_bits_per_sample() / 8);
    for (int c = 0; c < format_->get_channels_count(); ++c)
        channels_[c].push(block->get_raw_data() + static_cast<ptrdiff_t>(c) * planeSize, bytes);
    samples_ += samples;
}

void audio_buffer_planar_impl::push_back_raw(const uint8_t* data, size_t size)
{
    if (!data || size == 0)
        return;
    // The queue copies the bytes; the block only describes them.
    audio_data_common block(format_, const_cast<uint8_t*>(data), size, audio_data_common::use_buffer);
    push_back(&block);
}

audio_data_ptr audio_buffer_planar_impl::pop_front(int samples)
{
    // Compared as unsigned, so a negative count takes everything.
    const auto taken = static_cast<int>(std::min<uint64_t>(static_cast<unsigned>(samples), samples_));
    if (taken == 0)
        return boost::make_shared<audio_data_common>(format_, audio_data_common::alloc_buffer(0), 0,
                                                     audio_data_common::take_buffer);
    int planeSize = 0;
    const int size = planarSize(*format_, taken, &planeSize);
    uint8_t* buffer = audio_data_common::alloc_buffer(static_cast<size_t>(size));
    auto block = boost::make_shared<audio_data_common>(format_, buffer, static_cast<size_t>(size),
                                                       audio_data_common::take_buffer);
    const size_t bytes = static_cast<size_t>(taken) * static_cast<size_t>(format_->get_bits_per_sample() / 8);
    for (int c = 0; c < format_->get_channels_count(); ++c)
        channels_[c].pop(buffer + static_cast<ptrdiff_t>(c) * planeSize, bytes);
    samples_ -= taken;
    return block;
}

} // namespace orvane::media
