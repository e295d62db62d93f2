#pragma once
// Codec contexts of the decoders: allocation, the fields a description
// carries into a context, and opening FFmpeg's decoder for it.

#include "ffmpeg/av_owners.h"
#include "orvane/media/decoder.h"

#include <boost/shared_ptr.hpp>

namespace orvane::media {

using AVCodecContextPtr = boost::shared_ptr<AVCodecContext>;

// A new context with no codec; errors::bad_alloc without memory.
AVCodecContextPtr orv_create_codec_context();

// The fields every description carries: codec id, tag and type, a padded
// copy of the extra data, profile, level, bit rate and time base.
void orv_apply_decoder_info(AVCodecContext& context, const decoder_info& info);

// An av_malloc copy of a 64-coefficient quantisation matrix; null for null.
uint16_t* orv_copy_matrix(const uint16_t* matrix);

// Finds the decoder for `codec_id` and opens `context` with it. Throws
// decoder::create_error ("avcodec_find_decoder" or, with FFmpeg's code,
// "avcodec_open").
void orv_open_ff_decoder(AVCodecContext* context, orv_codec_id_t codec_id);

// The open codec's short and long names.
boost::shared_ptr<decoder_additional_info> orv_codec_names(const AVCodecContext& context);

} // namespace orvane::media
