#pragma once
// First-in, first-out stores of audio samples of one format: blocks go in at
// the back, any number of samples comes out at the front as one new block.
// The same interface serves the plain buffer, the resampling converter and
// the audio filters.
//
//     auto convert = audio_convert_utils::create_resample_convert(out, in);
//     audio_data_ptr converted = convert->convert(block.get());
//     audio_data_ptr tail = convert->convert(nullptr);   // drains the resampler

#include "orvane/errors.h"
#include "orvane/interface_base.h"
#include "orvane/media/audio_data.h"
#include "orvane/media/audio_format.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <cstdint>

namespace orvane::media {

class audio_buffer;
using audio_buffer_ptr = boost::shared_ptr<audio_buffer>;

class audio_buffer : private interface_base {
public:
    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        virtual void push_back(const audio_data* block) = 0;
        virtual audio_data_ptr pop_front(int samples) = 0;
        virtual void push_back_raw(const uint8_t* data, size_t size) = 0;
        virtual audio_format_ptr get_output_audio_format() const = 0;
        virtual int get_samples_count() const = 0;
    };

    enum AudioBufferType : int32_t {
        same_format = 0,   // the plain buffer
    };

    // A block of another channel count, sample format or channel layout was
    // pushed into a plain buffer.
    class invalid_format : public virtual errors::error {
    public:
        invalid_format();
        ORVANE_COPY_DERIVED_ERROR_MESSAGE(invalid_format, errors::error)
    };

    // A plain buffer for type 0; an empty pointer for any other type.
    static audio_buffer_ptr create(AudioBufferType type, const boost::shared_ptr<const audio_format>& format);

    virtual ~audio_buffer();
    audio_buffer(const audio_buffer&) = delete;
    audio_buffer& operator=(const audio_buffer&) = delete;

    void push_back(const audio_data* block) { impl_->push_back(block); }
    // Never empty: with nothing held the block has 0 samples.
    audio_data_ptr pop_front(int samples) { return impl_->pop_front(samples); }
    // Bytes already in the output format, queued as they are.
    void push_back_raw(const uint8_t* data, size_t size) { impl_->push_back_raw(data, size); }
    audio_format_ptr get_output_audio_format() const { return impl_->get_output_audio_format(); }
    int get_samples_count() const { return impl_->get_samples_count(); }

protected:
    // Takes ownership of `impl`.
    explicit audio_buffer(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

// The plain buffer: accepts blocks of its own format only (the sample rate is
// not compared).
class audio_buffer_same_format : public audio_buffer {
public:
    explicit audio_buffer_same_format(const boost::shared_ptr<const audio_format>& format);
    // Planar formats keep one queue per channel. Throws
    // errors::invalid_pointer for a null format.
    static audio_buffer::Impl* get_buffer_impl(const boost::shared_ptr<const audio_format>& format);
};

class audio_convert : public audio_buffer {
public:
    // Takes ownership of `impl`.
    explicit audio_convert(audio_buffer::Impl* impl) : audio_buffer(impl) {}
    // Pushes the block (null drains a resampler) and returns every sample held.
    audio_data_ptr convert(const audio_data* block);
};
using audio_convert_ptr = boost::shared_ptr<audio_convert>;

// Converts sample format, channels and layout, and sample rate through
// FFmpeg's resampler. A planar output at another sample rate is not offered.
class ff_swresample : public audio_convert {
public:
    class error : public virtual errors::orv_error {
    public:
        error() = default;
        ORVANE_COPY_ERROR_MESSAGE(error)
    };

    ff_swresample(const boost::shared_ptr<const audio_format>& input,
                  const boost::shared_ptr<const audio_format>& output);
};

class audio_convert_utils {
public:
    // A pass-through buffer when the two formats agree in every property,
    // else an ff_swresample from `input` to `output`.
    static audio_convert_ptr create_resample_convert(const boost::shared_ptr<const audio_format>& output,
                                                     const boost::shared_ptr<const audio_format>& input);
};

} // namespace orvane::media
