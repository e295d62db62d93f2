/*
 * Helpers the decoders share for codec contexts, together with the codec-name holder and the
 * decoder destructor. A context is created empty, filled by orv_apply_decoder_info and the
 * caller's type-specific fields, then opened with orv_open_ff_decoder. orv_codec_names reads the
 * names of the codec the context was opened with.
 */
#include "ffmpeg/ORVFFCodec.h"

#include "ffmpeg/ORVAllocator.h"
#include "ffmpeg/ORVFFUtils.h"

#include <boost/make_shared.hpp>

namespace orvane::media {

AVCodecContextPtr orv_create_codec_context()
{
    // No codec is passed; the codec is bound later by avcodec_open2.
    AVCodecContextPtr context(avcodec_alloc_context3(nullptr), ffmpeg::codec_context_free());
    if (!context)
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    return context;
}

void orv_apply_decoder_info(AVCodecContext& context, const decoder_info& info)
{
    context.codec_id = static_cast<AVCodecID>(info.get_codec_id());
    context.codec_tag = info.get_codec_tag();
    context.codec_type = static_cast<AVMediaType>(info.get_codec_type());
    // Without both a positive size and a pointer, the context keeps its current extra data.
    if (info.get_extradata_size() > 0 && info.get_extradata()) {
        ff_alloc_and_copy(&context.extradata, info.get_extradata(), static_cast<size_t>(info.get_extradata_size()),
                          AV_INPUT_BUFFER_PADDING_SIZE);
        // The size is set after the copy, so a failed allocation throws before the context claims
        // any extra data.
        context.extradata_size = info.get_extradata_size();
    }
    context.profile = info.get_profile();
    context.level = info.get_level();
    context.bit_rate = info.get_bit_rate();
    context.time_base = {info.get_time_base().num, info.get_time_base().den};
}

uint16_t* orv_copy_matrix(const uint16_t* matrix)
{
    if (!matrix)
        return nullptr;
    uint8_t* copy = nullptr;
    // 64 two-byte coefficients make 128 bytes, with no padding.
    ff_alloc_and_copy(&copy, reinterpret_cast<const uint8_t*>(matrix), 64 * sizeof(uint16_t), 0);
    return reinterpret_cast<uint16_t*>(copy);
}

void orv_open_ff_decoder(AVCodecContext* context, orv_codec_id_t codec_id)
{
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codec_id));
    if (!codec)
        BOOST_THROW_EXCEPTION(decoder::create_error() << boost::errinfo_api_function("avcodec_find_decoder"));
    // FFmpeg's negative code is stored negated as errno info, so an AVERROR(ENOMEM) result is
    // recorded as ENOMEM.
    if (const int rc = avcodec_open2(context, codec, nullptr); rc < 0)
        BOOST_THROW_EXCEPTION(decoder::create_error() << boost::errinfo_errno(-rc)
                                                      << boost::errinfo_api_function("avcodec_open"));
}

boost::shared_ptr<decoder_additional_info> orv_codec_names(const AVCodecContext& context)
{
    const AVCodec* codec = context.codec;
    // A missing codec or name gives empty strings rather than null.
    return boost::make_shared<decoder_additional_info>(codec && codec->name ? codec->name : "",
                                                       codec && codec->long_name ? codec->long_name : "");
}

struct decoder_additional_info::names {
    std::string name;
    std::string long_name;
};

decoder_additional_info::decoder_additional_info(std::string codec_name, std::string codec_long_name)
    : impl_(new names{std::move(codec_name), std::move(codec_long_name)})
{
}
// impl_ comes from the constructor's new and is deleted here.
decoder_additional_info::~decoder_additional_info() { delete impl_; }
std::string decoder_additional_info::get_codec_name() const { return impl_->name; }
std::string decoder_additional_info::get_codec_long_name() const { return impl_->long_name; }

// Each decoder deletes the impl it was given.
decoder::~decoder() { delete impl_; }

} // namespace orvane::media
