#pragma once
// One owner type per FFmpeg handle kind, so every exit frees it with the
// matching call. Hand a handle to its owner before checking the call's
// result: some FFmpeg calls allocate even when they fail. Frames and packets
// come from alloc_frame and alloc_packet, which throw when memory runs out:
//
//     frame_ptr frame = alloc_frame();
//
// The deleters also serve boost::shared_ptr where a handle is shared:
//     boost::shared_ptr<SwsContext> sws(raw, sws_context_free());

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/buffer.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>

namespace orvane::media::ffmpeg {

struct frame_free {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct packet_free {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct codec_context_free {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct sws_context_free {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct swr_context_free {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
// A context opened with avformat_open_input.
struct format_input_close {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
// A context made with avformat_alloc_output_context2; its I/O is closed by
// its user, who must check the result of the close.
struct format_context_free {
    void operator()(AVFormatContext* f) const { avformat_free_context(f); }
};
struct dictionary_free {
    void operator()(AVDictionary* d) const { av_dict_free(&d); }
};
struct buffer_pool_free {
    void operator()(AVBufferPool* p) const { av_buffer_pool_uninit(&p); }
};
// Memory from av_malloc.
struct av_memory_free {
    void operator()(void* p) const { av_free(p); }
};

using frame_ptr = std::unique_ptr<AVFrame, frame_free>;
using packet_ptr = std::unique_ptr<AVPacket, packet_free>;
using codec_context_ptr = std::unique_ptr<AVCodecContext, codec_context_free>;
using sws_context_ptr = std::unique_ptr<SwsContext, sws_context_free>;
using swr_context_ptr = std::unique_ptr<SwrContext, swr_context_free>;
using format_input_ptr = std::unique_ptr<AVFormatContext, format_input_close>;
using format_context_ptr = std::unique_ptr<AVFormatContext, format_context_free>;
using dictionary_ptr = std::unique_ptr<AVDictionary, dictionary_free>;
using buffer_pool_ptr = std::unique_ptr<AVBufferPool, buffer_pool_free>;
template <typename T>
using av_memory_ptr = std::unique_ptr<T, av_memory_free>;

// A new, empty frame or packet; errors::bad_alloc when FFmpeg has no memory.
frame_ptr alloc_frame();
packet_ptr alloc_packet();

} // namespace orvane::media::ffmpeg
