#pragma once
// Decoder descriptions over FFmpeg: snapshots of an open codec context (what
// a decoder reports) or of a stream's codec parameters (what the
// demultiplexer reports). FFmpeg 5.1 streams carry no codec context; the
// fields that codec parameters lack (time base, rate control, matrices,
// ticks per frame, reference frames) are 0 in a stream's description.

#include "ffmpeg/av_owners.h"
#include "orvane/media/decoder.h"

namespace orvane::media {

class ff_decoder_info : public decoder_info {
public:
    explicit ff_decoder_info(const AVCodecContext* context);
    explicit ff_decoder_info(const AVCodecParameters* parameters);
    static boost::shared_ptr<ff_decoder_info> create(const AVCodecContext* context);
    ~ff_decoder_info() override;
};

class ff_video_decoder_info : public video_decoder_info {
public:
    explicit ff_video_decoder_info(const AVCodecContext* context);
    explicit ff_video_decoder_info(const AVCodecParameters* parameters);
    static boost::shared_ptr<ff_video_decoder_info> create(const AVCodecContext* context);
    ~ff_video_decoder_info() override;
};

class ff_audio_decoder_info : public audio_decoder_info {
public:
    // Throws errors::invalid_argument for a null context.
    explicit ff_audio_decoder_info(const AVCodecContext* context);
    explicit ff_audio_decoder_info(const AVCodecParameters* parameters);
    static boost::shared_ptr<ff_audio_decoder_info> create(const AVCodecContext* context);
    ~ff_audio_decoder_info() override;
};

// By codec type: audio (1), video (0) or general description. Throws
// errors::invalid_pointer for null.
decoder_info_ptr create_ff_decoder_info(const AVCodecContext* context);
decoder_info_ptr create_ff_decoder_info(const AVCodecParameters* parameters);

} // namespace orvane::media
