/*
 * Factory and glue for audio buffers. create builds only a same-format buffer, which picks a
 * planar or an interleaved implementation from the sample format. convert pushes a block and then
 * pops everything held. create_resample_convert skips resampling when the two formats match in
 * every property.
 */
#include "media/ORVAudioBufferPlanar.h"
#include "media/ORVAudioBufferSameFormat.h"
#include "media/media_library.h"

#include <boost/make_shared.hpp>

namespace orvane::media {

audio_buffer::invalid_format::invalid_format() { message_ = "Invalid audio format"; }

audio_buffer::~audio_buffer() { delete impl_; }

audio_buffer_ptr audio_buffer::create(AudioBufferType type, const boost::shared_ptr<const audio_format>& format)
{
    // Any other buffer type gets an empty pointer.
    if (type != same_format)
        return {};
    return boost::make_shared<audio_buffer_same_format>(format);
}

audio_buffer_same_format::audio_buffer_same_format(const boost::shared_ptr<const audio_format>& format)
    : audio_buffer(get_buffer_impl(format))
{
}

audio_buffer::Impl* audio_buffer_same_format::get_buffer_impl(const boost::shared_ptr<const audio_format>& format)
{
    // A null format falls through to the interleaved implementation, whose constructor throws
    // invalid_pointer.
    if (format && audio_sample_format_planar(format->get_sample_format()))
        return new audio_buffer_planar_impl(format);
    return new audio_buffer_same_format_impl(format);
}

audio_data_ptr audio_convert::convert(const audio_data* block)
{
    push_back(block);
    // Pops every sample held, so leftovers from earlier pushes come out with the new block.
    return pop_front(get_samples_count());
}

audio_convert_ptr audio_convert_utils::create_resample_convert(const boost::shared_ptr<const audio_format>& output,
                                                               const boost::shared_ptr<const audio_format>& input)
{
    if (!output || !input)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    // All six properties must agree. Any difference, such as 48000 Hz against 44100 Hz, goes to
    // the media library's resampler.
    const bool same = output->get_bits_per_sample() == input->get_bits_per_sample() &&
                      output->get_channels_count() == input->get_channels_count() &&
                      output->get_channel_layout() == input->get_channel_layout() &&
                      output->get_sample_align() == input->get_sample_align() &&
                      output->get_sample_format() == input->get_sample_format() &&
                      output->get_sample_rate() == input->get_sample_rate();
    if (same)
        return boost::make_shared<audio_convert>(audio_buffer_same_format::get_buffer_impl(output));
    return the_media_library().create_resampler(input, output);
}

} // namespace orvane::media
