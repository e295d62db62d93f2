/*
 * Sets up an FFmpeg video encoding context from the settings and encodes pictures into a packet
 * queue, timing each encode call. The constructor fills in size, quantiser limits, frame rate,
 * pixel format, the pass-through ffmpeg/video options and bit rate; FFmpeg needs open to run
 * before frames are sent. Each send builds an AVFrame, by reference for pooled frames or over the
 * caller's planes otherwise, turns the millisecond timestamp into frame ticks, sends it and
 * collects the packets that receive_packet hands out. The destructor logs the accumulated time and
 * calls per second.
 */
#include "ffmpeg/ORVFFMPEGVideoEncoder.h"

#include "ffmpeg/ORVFFEncoderContext.h"
#include "ffmpeg/ORVFFMPEGOptions.h"
#include "ffmpeg/ORVFFUtils.h"
#include "ffmpeg/ORVFFVideoData.h"
#include "orvane/media/media_settings.h"
#include "orvane/media/settings_keys.h"
#include "orvane/media/video_data.h"
#include "orvane/orv_log.h"

extern "C" {
#include <libavutil/rational.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>

namespace orvane::media {

namespace {


AVPixelFormat ParsePixFormat(const std::string& text)
{
    if (text == "PIX_FMT_YUV420P")
        return AV_PIX_FMT_YUV420P;
    if (text == "PIX_FMT_YUVJ420P")
        return AV_PIX_FMT_YUVJ420P;
    BOOST_THROW_EXCEPTION(errors::not_implemented());
}

} // namespace

ffmpeg_video_encoder::ffmpeg_video_encoder(const boost::shared_ptr<const media_settings>& settings)
{
    if (!settings)
        BOOST_THROW_EXCEPTION(video_encoder_queue::error("invalid settings"));
    const AVCodec* codec = avcodec_find_encoder_by_name(settings->get_param(keys::kVideoCodec).c_str());
    if (!codec)
        BOOST_THROW_EXCEPTION(video_encoder_queue::error("could't find codec"));
    // Owned from here, so every later throw frees it.
    ffmpeg::codec_context_ptr context = alloc_encoder_context<video_encoder_queue::error>(codec);
    AVCodecContext* c = context.get();
    c->codec_type = AVMEDIA_TYPE_VIDEO;
    c->width = settings->get_param<int>(keys::kWidth);
    c->height = settings->get_param<int>(keys::kHeight);
    // A missing key keeps the context's own default for that field.
    c->qmin = settings->get_param_or<int>("qmin", c->qmin);
    c->qmax = settings->get_param_or<int>("qmax", c->qmax);
    c->max_qdiff = settings->get_param_or<int>("max_qdiff", c->max_qdiff);
    picture_quality_ = settings->get_param_or<int>(keys::kPictureQuality, 0);
    // 25 fps -> time base 1/25: one tick per frame.
    const AVRational rate = av_d2q(settings->get_param<double>(keys::kVideoFrameRate), 255);
    c->time_base = AVRational{rate.den, rate.num};
    c->pix_fmt = settings->exist(keys::kVideoPixelFormat)
                     ? ParsePixFormat(settings->get_param(keys::kVideoPixelFormat))
                     : AV_PIX_FMT_YUV420P;
    // Applied after the fields above, so an ffmpeg/video option overrides them; the bit rate below
    // is set again afterwards.
    apply_ffmpeg_video_params(c, settings);
    // After the pass-through options, so it replaces an "ffmpeg/video/b" option.
    c->bit_rate = settings->get_param_or<int>("bitrate", 0);

    codec_ = codec;
    // Ownership passes to the member only after every step that could throw has run.
    context_.reset(context.release(), ffmpeg::codec_context_free());
}

ffmpeg_video_encoder::~ffmpeg_video_encoder()
{
    orv_log_record(orv_log_info, "[ffmpeg video encoder] : close");
    orv_log_record(orv_log_info, "[ffmpeg video encoder] : total time: ", total_encode_ns_);
    // Calls per second of encode time, 0 when no time was measured; 250 calls in 5e9 ns give 50.
    const double fps = total_encode_ns_ > 0 ? static_cast<double>(encode_calls_) * 1e9 / total_encode_ns_ : 0.0;
    orv_log_record(orv_log_info, "[ffmpeg video encoder] : total fps: ", fps);
}

void ffmpeg_video_encoder::open() { open_encoder<video_encoder_queue::error>(context_.get(), codec_); }

// AV_NOPTS_VALUE makes frame_pts leave the picture without a pts.
void ffmpeg_video_encoder::send_video(const frame_ptr& frame) { send_video_impl(frame.get(), AV_NOPTS_VALUE); }

void ffmpeg_video_encoder::send_video(const timed_frame_ptr& block)
{
    // A null block drains the codec; its timestamp is unused because no picture is built.
    if (!block)
        send_video_impl(nullptr, 0);
    else
        send_video_impl(block->data.get(), static_cast<orv_ts_t>(block->position));
}

media_packet_ptr ffmpeg_video_encoder::receive_packet() { return packets_.pop(); }

int64_t ffmpeg_video_encoder::frame_pts(orv_ts_t timestamp) const
{
    if (timestamp == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    // Rounded, not truncated: at 24 fps the frame at 41 ms (1000/24 cut to
    // whole milliseconds) is tick 1, not a second tick 0.
    const double frameMs = context_->time_base.num * 1000.0 / context_->time_base.den;
    // Example at 1/25: frameMs is 40, so 120 ms gives tick 3 and 139 ms rounds 3.475 to tick 3.
    return std::llround(static_cast<double>(timestamp) / frameMs);
}

bool ffmpeg_video_encoder::send_video_impl(const video_data* frame, orv_ts_t timestamp)
{
    ffmpeg::frame_ptr picture;
    if (frame) {
        picture = ffmpeg::alloc_frame();
        // A frame whose size or pixel format differs from the context's throws before anything is
        // sent.
        if (context_->pix_fmt != frame->get_pixel_format() || context_->width != frame->get_width() ||
            context_->height != frame->get_height())
            BOOST_THROW_EXCEPTION(video_encoder_queue::error("invalid video format"));
        const auto* pooled = dynamic_cast<const ff_video_data*>(frame);
        // Only an ff_video_data whose AVFrame has a buffer can be referenced; any other frame is
        // described by its plane pointers.
        if (pooled && pooled->av_frame() && pooled->av_frame()->buf[0]) {
            // A reference: FFmpeg neither allocates nor copies the picture,
            // and the pool gets it back once the codec has let it go.
            if (const int rc = av_frame_ref(picture.get(), pooled->av_frame().get()); rc < 0)
                BOOST_THROW_EXCEPTION(video_encoder_queue::error("encode video")
                                      << boost::errinfo_errno(-rc) << boost::errinfo_api_function("av_frame_ref"));
        } else {
            // The frame points at the caller's planes; FFmpeg copies a frame
            // it does not own before send returns, so the caller may reuse them.
            picture->format = frame->get_pixel_format();
            picture->width = frame->get_width();
            picture->height = frame->get_height();
            // An AVFrame holds at most AV_NUM_DATA_POINTERS planes; any further planes are
            // ignored.
            const int planes = std::min(frame->get_planes_count(), AV_NUM_DATA_POINTERS);
            for (int i = 0; i < planes; ++i) {
                picture->data[i] = frame->get_plane(i);
                picture->linesize[i] = frame->get_line_size(i);
            }
        }
        picture->pts = frame_pts(timestamp);
        // Only a positive picture_quality is applied; 0 leaves the frame's own value.
        if (picture_quality_ > 0)
            picture->quality = picture_quality_;
    }

    const auto started = std::chrono::steady_clock::now();
    // A null picture starts the drain; the packets collected below then run to the end of the
    // stream.
    const int rc = avcodec_send_frame(context_.get(), picture.get());
    // After the drain the codec has ended: it takes nothing more and yields no packets.
    bool gotPacket = false;
    // AVERROR_EOF means the codec was already drained; it neither throws nor leads to a receive.
    if (rc != AVERROR_EOF) {
        if (rc < 0)
            BOOST_THROW_EXCEPTION(video_encoder_queue::error("encode video")
                                  << boost::errinfo_errno(-rc) << boost::errinfo_api_function("avcodec_send_frame"));
        gotPacket = receive_encoded_packets<video_encoder_queue::error>(context_.get(), orv_media_type_video,
                                                                        "encode video", packets_);
    }
    // The measured time covers both the send and the packet collection, summed in nanoseconds.
    total_encode_ns_ += static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started).count());
    ++encode_calls_;
    return gotPacket;
}

} // namespace orvane::media
