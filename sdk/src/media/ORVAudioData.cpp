/*
 * audio_data owns an Impl that it deletes when destroyed or replaced. audio_data_common_impl keeps
 * a buffer together with an ownership flag, a capacity, a raw size and a sample count derived from
 * the alignment. The constructors build that impl either from decoder info or from a format plus a
 * buffer in one of three ownership modes. create_silence and create_sin allocate a block for a
 * duration and fill it, and buffers always come from alloc_buffer and go back through free_buffer.
 */
#include "media/ORVAudioDataCommon.h"

#include "orvane/errors.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/decoder.h"

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace orvane::media {

audio_data::~audio_data() { delete impl_; }

void audio_data::reset_impl(Impl* impl)
{
    // Without this guard, resetting to the current impl would delete it and keep a dangling
    // pointer.
    if (impl == impl_)
        return;
    delete impl_;
    impl_ = impl;
}

const uint8_t* audio_data::Impl::get_data_at(int channel, int sample) const
{
    // Interleaved addressing. With signed 16-bit stereo (align 4), channel 1 of sample 3 is at
    // byte 12 + 2 = 14.
    return get_raw_data() + static_cast<ptrdiff_t>(sample) * get_sample_align() +
           static_cast<ptrdiff_t>(channel) * (get_bits_per_sample() / 8);
}

audio_data_common_impl::audio_data_common_impl(const audio_format& format)
{
    set_properties(format.get_sample_rate(), format.get_channels_count(), format.get_sample_format(),
                   format.get_sample_align(), format.get_channel_layout());
}

audio_data_common_impl::~audio_data_common_impl() { release(); }

void audio_data_common_impl::release()
{
    // Borrowed buffers (use_buffer) stay with their caller.
    if (owns_buffer_)
        audio_data_common::free_buffer(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    owns_buffer_ = false;
}

void audio_data_common_impl::count_samples(size_t bytes)
{
    // Divides by the alignment given to set_properties. For example, 4096 bytes at alignment 4
    // gives 1024 samples.
    samples_count_ = count_align_ > 0 ? static_cast<int>(static_cast<int64_t>(bytes) / count_align_) : 0;
}

void audio_data_common_impl::set_buffer(uint8_t* buffer, size_t size, audio_data_common::OwnBuffer own)
{
    // use_buffer borrows the memory and take_buffer adopts it, so it must come from alloc_buffer.
    // copy_buffer copies before releasing, so copying the current buffer still reads live memory.
    switch (own) {
    case audio_data_common::use_buffer:
    case audio_data_common::take_buffer:
        release();
        buffer_ = buffer;
        owns_buffer_ = own == audio_data_common::take_buffer;
        break;
    case audio_data_common::copy_buffer: {
        uint8_t* copy = audio_data_common::alloc_buffer(size);
        if (buffer && size > 0)
            std::memcpy(copy, buffer, size);
        release();
        buffer_ = copy;
        owns_buffer_ = true;
        break;
    }
    default:
        // Any other mode leaves the buffer untouched and only recounts from the capacity.
        count_samples(static_cast<size_t>(capacity_));
        return;
    }
    capacity_ = static_cast<int64_t>(size);
    raw_size_ = static_cast<int>(size);
    count_samples(size);
}

void audio_data_common_impl::set_properties(int sample_rate, int channels, orv_sample_format_t sample_format,
                                            int sample_align, int64_t channel_layout)
{
    sample_rate_ = sample_rate;
    channels_ = channels;
    sample_format_ = sample_format;
    bits_per_sample_ = audio_sample_format_bits(sample_format);
    count_align_ = sample_align;
    channel_layout_ = channel_layout;
}

void audio_data_common_impl::resize(size_t size)
{
    // Never shrinks. Growing keeps the first raw_size_ bytes, and the raw size and sample count
    // stay as they were.
    if (static_cast<int64_t>(size) <= capacity_)
        return;
    uint8_t* grown = audio_data_common::alloc_buffer(size);
    if (buffer_ && raw_size_ > 0)
        std::memcpy(grown, buffer_, static_cast<size_t>(raw_size_));
    const int rawSize = raw_size_;
    release();
    buffer_ = grown;
    owns_buffer_ = true;
    capacity_ = static_cast<int64_t>(size);
    raw_size_ = rawSize;
}

// Bytes per interleaved frame, for example 16 / 8 * 2 = 4 for signed 16-bit stereo.
int audio_data_common_impl::get_sample_align() const { return bits_per_sample_ / 8 * channels_; }

audio_data_common::audio_data_common() : audio_data(new audio_data_common_impl) {}

namespace {
audio_data_common_impl* makeDecoderImpl(const audio_decoder_info* info)
{
    if (!info)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    // Held in a unique_ptr so the impl is freed if set_properties throws.
    auto impl = std::make_unique<audio_data_common_impl>();
    impl->set_properties(info->get_sample_rate(), info->get_channels_count(), info->get_sample_format(),
                         info->get_sample_align(), info->get_channel_layout());
    return impl.release();
}
} // namespace

audio_data_common::audio_data_common(const audio_decoder_info* info) : audio_data(makeDecoderImpl(info)) {}

namespace {
audio_data_common_impl* makeCommonImpl(const boost::shared_ptr<const audio_format>& format, uint8_t* buffer,
                                       size_t size, audio_data_common::OwnBuffer own)
{
    if (!format)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    auto impl = std::make_unique<audio_data_common_impl>(*format);
    impl->set_buffer(buffer, size, own);
    return impl.release();
}
} // namespace

audio_data_common::audio_data_common(const boost::shared_ptr<const audio_format>& format, uint8_t* buffer,
                                     size_t size, OwnBuffer own)
    : audio_data(makeCommonImpl(format, buffer, size, own))
{
}

audio_data_common::~audio_data_common() = default;

uint8_t* audio_data_common::alloc_buffer(size_t size) { return new uint8_t[size]; }
void audio_data_common::free_buffer(uint8_t* buffer) { delete[] buffer; }

void details::create_buffer(const boost::shared_ptr<const audio_format>& format, double milliseconds,
                            uint8_t*& buffer, size_t& size, size_t& samples)
{
    // 44100 Hz for 10 ms gives 441 samples, and for 0.5 ms gives 22.05, truncated to 22. A
    // negative count becomes 0.
    const double count = std::trunc(format->get_sample_rate() * milliseconds / 1000.0);
    samples = count > 0 ? static_cast<size_t>(count) : 0;
    // A negative alignment gives a zero-byte buffer.
    size = samples * static_cast<size_t>(std::max(format->get_sample_align(), 0));
    buffer = audio_data_common::alloc_buffer(size);
}

namespace {

// A block of the format over a new buffer for `milliseconds` of samples.
audio_data_ptr makeBlock(const boost::shared_ptr<const audio_format>& format, double milliseconds)
{
    uint8_t* buffer = nullptr;
    size_t size = 0;
    size_t samples = 0;
    details::create_buffer(format, milliseconds, buffer, size, samples);
    // take_buffer makes the block free the buffer from create_buffer.
    return boost::make_shared<audio_data_common>(format, buffer, size, audio_data_common::take_buffer);
}

template <typename Sample>
void store(uint8_t* at, Sample value)
{
    // memcpy writes at any byte offset without alignment or aliasing concerns.
    std::memcpy(at, &value, sizeof value);
}

// One sample in [-1, 1] in the layout of `format`.
void writeSample(uint8_t* at, orv_sample_format_t format, double value)
{
    switch (format) {
    case orv_sample_fmt_u8:
    case orv_sample_fmt_u8p:
        // Centred on 128: -1 maps to 1, 0 to 128 and 1 to 255.
        store<uint8_t>(at, static_cast<uint8_t>(std::lround(128 + value * 127)));
        break;
    case orv_sample_fmt_s16:
    case orv_sample_fmt_s16p:
        // Symmetric scale, so -1 maps to -32767 rather than -32768.
        store<int16_t>(at, static_cast<int16_t>(std::lround(value * 32767)));
        break;
    case orv_sample_fmt_s32:
    case orv_sample_fmt_s32p:
        store<int32_t>(at, static_cast<int32_t>(std::llround(value * 2147483647.0)));
        break;
    case orv_sample_fmt_flt:
    case orv_sample_fmt_fltp:
        store<float>(at, static_cast<float>(value));
        break;
    case orv_sample_fmt_dbl:
    case orv_sample_fmt_dblp:
        store<double>(at, value);
        break;
    // Other formats leave the bytes as they were.
    default:
        break;
    }
}

} // namespace

audio_data_ptr audio_data::create_silence(const boost::shared_ptr<const audio_format>& format, double milliseconds)
{
    audio_data_ptr block = makeBlock(format, milliseconds);
    const orv_sample_format_t sampleFormat = format->get_sample_format();
    const bool unsignedSamples = sampleFormat == orv_sample_fmt_u8 || sampleFormat == orv_sample_fmt_u8p;
    // Unsigned 8-bit silence is the 0x80 midpoint. Every other format uses zero bytes.
    std::memset(block->lock_data(), unsignedSamples ? 0x80 : 0, static_cast<size_t>(block->get_raw_size()));
    block->unlock_data();
    return block;
}

audio_data_ptr audio_data::create_sin(const boost::shared_ptr<const audio_format>& format, double milliseconds,
                                      double frequency, double amplitude)
{
    audio_data_ptr block = makeBlock(format, milliseconds);
    const int samples = block->get_samples_count();
    const int channels = format->get_channels_count();
    const int bytes = std::max(format->get_bits_per_sample() / 8, 0);
    const bool planar = audio_sample_format_planar(format->get_sample_format());
    uint8_t* data = block->lock_data();
    for (int i = 0; i < samples; ++i) {
        // One value per sample index, written to all channels. At 44100 Hz a 441 Hz tone repeats
        // every 100 samples.
        const double value = amplitude * std::sin(2 * M_PI * frequency * i / format->get_sample_rate());
        for (int c = 0; c < channels; ++c) {
            // Planar blocks hold each channel's samples back to back, while interleaved ones hold
            // each frame's channels together. For signed 16-bit stereo with 441 samples, channel 1
            // of sample 0 sits at 882 planar or at 2 interleaved.
            const ptrdiff_t offset = planar ? (static_cast<ptrdiff_t>(c) * samples + i) * bytes
                                            : (static_cast<ptrdiff_t>(i) * channels + c) * bytes;
            writeSample(data + offset, format->get_sample_format(), value);
        }
    }
    block->unlock_data();
    return block;
}

} // namespace orvane::media
