#include "ffmpeg/ORVFFSWResample.h"

#include "ffmpeg/ORVFFUtils.h"

#include <cstring>
#include <vector>

namespace orvane::media {

namespace {

// Extra room in the resampler's output for the samples its filter holds back.
constexpr size_t scratchHeadroom = 1024;

// FFmpeg's layout of a format; a mask that names another channel count than
// the format's is refused, since FFmpeg would then read or write the wrong
// number of channels.
AVChannelLayout channelLayout(const audio_format& format)
{
    AVChannelLayout layout = orv_av_channel_layout(format.get_channel_layout(), format.get_channels_count());
    if (layout.nb_channels != format.get_channels_count())
        BOOST_THROW_EXCEPTION(ff_swresample::error() << boost::errinfo_errno(EINVAL)
                                                     << boost::errinfo_api_function("swr_alloc_set_opts2"));
    return layout;
}

boost::shared_ptr<SwrContext> openContext(const audio_format& input, const audio_format& output)
{
    AVChannelLayout inLayout = channelLayout(input);
    AVChannelLayout outLayout = channelLayout(output);
    // Planes of a planar output are as long as the input block; at another
    // rate they would not fit.
    if (input.get_sample_rate() != output.get_sample_rate() && audio_sample_format_planar(output.get_sample_format()))
        BOOST_THROW_EXCEPTION(ff_swresample::error());

    SwrContext* raw = nullptr;
    const int rc = swr_alloc_set_opts2(&raw, &outLayout, static_cast<AVSampleFormat>(output.get_sample_format()),
                                       output.get_sample_rate(), &inLayout,
                                       static_cast<AVSampleFormat>(input.get_sample_format()),
                                       input.get_sample_rate(), 0, nullptr);
    boost::shared_ptr<SwrContext> context(raw, details::SwrContextFree_());
    if (rc == AVERROR(ENOMEM) || (rc >= 0 && !context))
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    if (rc < 0)
        BOOST_THROW_EXCEPTION(ff_swresample::error() << boost::errinfo_errno(-rc)
                                                     << boost::errinfo_api_function("swr_alloc_set_opts2"));
    if (const int init = swr_init(context.get()); init < 0)
        BOOST_THROW_EXCEPTION(ff_swresample::error() << boost::errinfo_errno(-init)
                                                     << boost::errinfo_api_function("swr_init"));
    return context;
}

int bytesPerChannelSample(const audio_format& format) { return format.get_bits_per_sample() / 8; }

} // namespace

ff_swresample_impl::ff_swresample_impl(const boost::shared_ptr<const audio_format>& input,
                                       const boost::shared_ptr<const audio_format>& output)
    : context_(openContext(*input, *output)),
      output_(audio_buffer::create(audio_buffer::same_format, output)),
      input_format_(input->duplicate()),
      output_format_(output->duplicate()),
      byte_ratio_(output->get_channels_count() *
                  (output->get_bits_per_sample() *
                   (static_cast<double>(output->get_sample_rate()) / input->get_sample_rate()) /
                   input->get_bits_per_sample()) /
                  input->get_channels_count())
{
}

void ff_swresample_impl::push_back(const audio_data* block)
{
    const int outChannels = output_format_->get_channels_count();
    const int outBytes = bytesPerChannelSample(*output_format_);
    const bool planarOut = audio_sample_format_planar(output_format_->get_sample_format());

    const size_t rawSize = block ? static_cast<size_t>(block->get_raw_size()) : 0;
    const size_t scratchSize = static_cast<size_t>(rawSize * byte_ratio_) + scratchHeadroom;
    uint8_t* scratch = scratch_.get_buffer(scratchSize);
    const int capacity = static_cast<int>(scratchSize / outChannels / outBytes);

    // A planar output gets planes of the full capacity, so the resampler may
    // return more samples than came in (a drain, a rate change) without one
    // plane overrunning the next.
    std::vector<uint8_t*> outPlanes(planarOut ? outChannels : 1);
    for (size_t c = 0; c < outPlanes.size(); ++c)
        outPlanes[c] = scratch + c * static_cast<size_t>(capacity) * outBytes;

    const int inSamples = block ? block->get_samples_count() : 0;
    const bool planarIn = audio_sample_format_planar(input_format_->get_sample_format());
    std::vector<const uint8_t*> inPlanes(planarIn ? input_format_->get_channels_count() : 1);
    for (size_t c = 0; c < inPlanes.size(); ++c)
        inPlanes[c] = block ? block->get_raw_data() + c * static_cast<size_t>(inSamples) *
                                                          bytesPerChannelSample(*input_format_)
                            : nullptr;

    const int converted = swr_convert(context_.get(), outPlanes.data(), capacity,
                                      block ? inPlanes.data() : nullptr, inSamples);
    if (converted < 0)
        BOOST_THROW_EXCEPTION(ff_swresample::error() << boost::errinfo_errno(-converted)
                                                     << boost::errinfo_api_function("swr_convert"));
    if (converted == 0)
        return;
    // Close the gaps between the planes: a block holds plane c at
    // c x (samples returned) x bytes per sample.
    const size_t planeBytes = static_cast<size_t>(converted) * outBytes;
    for (size_t c = 1; c < outPlanes.size(); ++c)
        std::memmove(scratch + c * planeBytes, outPlanes[c], planeBytes);

    audio_data_common convertedBlock(output_format_, scratch,
                                     audio_format::size_bytes(output_format_, static_cast<size_t>(converted)),
                                     audio_data_common::use_buffer);
    output_->push_back(&convertedBlock);
}

ff_swresample::ff_swresample(const boost::shared_ptr<const audio_format>& input,
                             const boost::shared_ptr<const audio_format>& output)
    : audio_convert(new ff_swresample_impl(input, output))
{
}

} // namespace orvane::media
