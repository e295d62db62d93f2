#pragma once
// The steps the FFmpeg video and audio encoders share, each raising the
// encoder's own error type (video_encoder_queue::error, audio_encoder_queue::error).

#include "media/ORVPacketQueue.h"
#include "ffmpeg/ORVFFMediaPacket.h"
#include "ffmpeg/av_owners.h"
#include "orvane/errors.h"

#include <boost/make_shared.hpp>

namespace orvane::media {

template <typename Error>
ffmpeg::codec_context_ptr alloc_encoder_context(const AVCodec* codec)
{
    ffmpeg::codec_context_ptr context(avcodec_alloc_context3(codec));
    if (!context)
        BOOST_THROW_EXCEPTION(Error("could't allocate codec context")
                              << boost::errinfo_api_function("avcodec_alloc_context3"));
    return context;
}

// Opens with no options.
template <typename Error>
void open_encoder(AVCodecContext* context, const AVCodec* codec)
{
    AVDictionary* options = nullptr;
    const int rc = avcodec_open2(context, codec, &options);
    av_dict_free(&options);
    if (rc < 0)
        BOOST_THROW_EXCEPTION(Error("open codec error")
                              << boost::errinfo_errno(-rc) << boost::errinfo_api_function("avcodec_open2"));
}

// Queues every packet the codec has ready (after the end of input: every
// packet up to the end of the stream), in the context's time base. True when
// one came out.
template <typename Error>
bool receive_encoded_packets(AVCodecContext* context, orv_media_type_t type, const char* failure,
                             packet_queue& packets)
{
    const orv_rational_t timeBase{context->time_base.num, context->time_base.den};
    bool received = false;
    for (;;) {
        const boost::shared_ptr<AVPacket> packet(ffmpeg::alloc_packet());
        const int rc = avcodec_receive_packet(context, packet.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return received;
        if (rc < 0)
            BOOST_THROW_EXCEPTION(Error(failure) << boost::errinfo_errno(-rc)
                                                 << boost::errinfo_api_function("avcodec_receive_packet"));
        // FFmpeg 5.1's video encoders leave packets without a duration; the
        // muxers then give the last picture none (mp4 cuts it from the edit
        // list). A video time base is one frame.
        if (type == orv_media_type_video && packet->duration == 0)
            packet->duration = 1;
        packets.push(boost::make_shared<ff_media_packet>(packet, type, timeBase));
        received = true;
    }
}

} // namespace orvane::media
