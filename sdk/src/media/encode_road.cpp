// encode_road
#include "media/encode_road.h"

#include "orvane/errors.h"

#include <boost/throw_exception.hpp>

#include <utility>

namespace orvane::media {

namespace {

constexpr int video_stream = 0;
constexpr int audio_stream = 1;

} // namespace

encode_road::encode_road(video_encoder_queue_ptr video, audio_encoder_queue_ptr audio, media_muxer_ptr muxer)
    : video_(std::move(video)), audio_(std::move(audio)), muxer_(std::move(muxer))
{
    if (!video_ || !audio_ || !muxer_)
        BOOST_THROW_EXCEPTION(errors::invalid_argument());
}

void encode_road::open()
{
    video_->open();
    audio_->open();
    muxer_->open();
}

void encode_road::send_video(const video_encoder_queue::timed_frame_ptr& frame)
{
    video_->send_video(frame);
    write_video();
}

void encode_road::send_audio(const audio_encoder_queue::block_ptr& block)
{
    audio_->send_audio(block);
    write_audio();
}

void encode_road::send_audio(const audio_encoder_queue::timed_block_ptr& block)
{
    audio_->send_audio(block);
    write_audio();
}

void encode_road::end_video()
{
    video_->send_video(video_encoder_queue::timed_frame_ptr());
    write_video();
}

void encode_road::end_audio()
{
    // The first flush encodes the samples short of a whole codec frame, the
    // second collects the codec's delayed packets.
    audio_->flush();
    audio_->flush();
    write_audio();
}

void encode_road::close()
{
    muxer_->close();
}

void encode_road::write_video()
{
    while (const media_packet_ptr packet = video_->receive_packet())
        muxer_->write_packet(packet, video_stream);
}

void encode_road::write_audio()
{
    while (const media_packet_ptr packet = audio_->receive_packet())
        muxer_->write_packet(packet, audio_stream);
}

} // namespace orvane::media
