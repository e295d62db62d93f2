#pragma once
// One block of PCM samples with the description of its layout. Decoders,
// buffers and resamplers hand blocks on; filters change samples in place
// between lock_data and unlock_data; encoders and the preview player read them.

#include "orvane/interface_base.h"
#include "orvane/media/types.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>

namespace orvane::media {

class audio_data;
class audio_decoder_info;
class audio_format;
using audio_data_ptr = boost::shared_ptr<audio_data>;

class audio_data : private interface_base {
public:
    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        virtual const uint8_t* get_raw_data() const = 0;
        // One sample of one channel of interleaved data.
        virtual const uint8_t* get_data_at(int channel, int sample) const;
        virtual int get_raw_size() const = 0;
        // Bytes of one sample instant across all channels.
        virtual int get_sample_align() const = 0;
        // Samples per channel.
        virtual int get_samples_count() const = 0;
        virtual orv_sample_format_t get_sample_format() const = 0;
        virtual int64_t get_channel_layout() const = 0;
        virtual int get_channels_count() const = 0;
        virtual int get_bits_per_sample() const = 0;
        virtual uint8_t* lock_data() = 0;
        virtual void unlock_data() = 0;
    };

    // A block of the format's properties holding floor(ms / 1000 x rate)
    // samples of silence: 0x80 for U8 and U8P, 0 for every other format.
    static audio_data_ptr create_silence(const boost::shared_ptr<const audio_format>& format, double milliseconds);
    // The size of create_silence's block, holding a sine of `frequency` Hz at
    // `amplitude` (1 is full scale) in every channel.
    static audio_data_ptr create_sin(const boost::shared_ptr<const audio_format>& format, double milliseconds,
                                     double frequency, double amplitude);

    virtual ~audio_data() = 0;
    audio_data(const audio_data&) = delete;
    audio_data& operator=(const audio_data&) = delete;

    const uint8_t* get_raw_data() const { return impl_->get_raw_data(); }
    const uint8_t* get_data_at(int channel, int sample) const { return impl_->get_data_at(channel, sample); }
    int get_raw_size() const { return impl_->get_raw_size(); }
    int get_sample_align() const { return impl_->get_sample_align(); }
    int get_samples_count() const { return impl_->get_samples_count(); }
    orv_sample_format_t get_sample_format() const { return impl_->get_sample_format(); }
    int64_t get_channel_layout() const { return impl_->get_channel_layout(); }
    int get_channels_count() const { return impl_->get_channels_count(); }
    int get_bits_per_sample() const { return impl_->get_bits_per_sample(); }
    uint8_t* lock_data() { return impl_->lock_data(); }
    void unlock_data() { impl_->unlock_data(); }

protected:
    explicit audio_data(Impl* impl) : impl_(impl) {}
    // Replaces the implementation, deleting the previous one.
    void reset_impl(Impl* impl);

private:
    Impl* impl_;
};

// A byte buffer with the properties of an audio format.
class audio_data_common : public audio_data {
public:
    enum OwnBuffer : int32_t {
        use_buffer = 0,    // the caller's buffer; never freed here
        take_buffer = 1,   // made by alloc_buffer; freed here
        copy_buffer = 2,   // copied (nothing when the pointer is null); freed here
    };

    // No buffer, sample format -1, all numbers 0.
    audio_data_common();
    // The decoder's sample rate, channel count, sample format, sample align
    // (its block align) and channel layout; no buffer. Throws
    // errors::invalid_pointer for null.
    explicit audio_data_common(const audio_decoder_info* info);
    // Samples count = size / the format's sample align, rounded down.
    audio_data_common(const boost::shared_ptr<const audio_format>& format, uint8_t* buffer, size_t size,
                      OwnBuffer own);
    ~audio_data_common() override;

    static uint8_t* alloc_buffer(size_t size);
    static void free_buffer(uint8_t* buffer);
};

namespace details {
// A buffer (alloc_buffer) for floor(rate x ms / 1000) samples of the format.
void create_buffer(const boost::shared_ptr<const audio_format>& format, double milliseconds, uint8_t*& buffer,
                   size_t& size, size_t& samples);
} // namespace details

} // namespace orvane::media
