// encode_road
#include "media/encode_road.h"

#include "media/ordered_worker.h"
#include "orvane/errors.h"

#include <boost/throw_exception.hpp>

#include <utility>
#include <vector>

namespace orvane::media {

namespace {

constexpr int video_stream = 0;
constexpr int audio_stream = 1;
// Tasks waiting for the output thread (a frame's packets or a block of
// sound): enough to ride out a slow write, little memory.
constexpr std::size_t kOutputQueueCapacity = 32;

} // namespace

encode_road::encode_road(video_encoder_queue_ptr video, audio_encoder_queue_ptr audio, media_muxer_ptr muxer)
    : video_(std::move(video)), audio_(std::move(audio)), muxer_(std::move(muxer))
{
    if (!video_ || !audio_ || !muxer_)
        BOOST_THROW_EXCEPTION(errors::invalid_argument());
    output_ = std::make_unique<ordered_worker>(kOutputQueueCapacity);
}

encode_road::~encode_road()
{
    if (!output_)
        return;
    try {
        output_->finish();
    } catch (...) {
        // The failure was thrown to the caller already, or the file is given up.
    }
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
    post_video_packets();
}

void encode_road::send_audio(const audio_encoder_queue::block_ptr& block)
{
    output_->post([this, block] {
        audio_->send_audio(block);
        write_audio();
    });
}

void encode_road::send_audio(const audio_encoder_queue::timed_block_ptr& block)
{
    output_->post([this, block] {
        audio_->send_audio(block);
        write_audio();
    });
}

void encode_road::end_video()
{
    video_->send_video(video_encoder_queue::timed_frame_ptr());
    post_video_packets();
}

void encode_road::end_audio()
{
    output_->post([this] {
        // The first flush encodes the samples short of a whole codec frame,
        // the second collects the codec's delayed packets.
        audio_->flush();
        audio_->flush();
        write_audio();
    });
}

void encode_road::close()
{
    output_->finish();
    muxer_->close();
}

void encode_road::abandon() noexcept
{
    output_.reset();
}

void encode_road::post_video_packets()
{
    std::vector<media_packet_ptr> packets;
    while (media_packet_ptr packet = video_->receive_packet())
        packets.push_back(std::move(packet));
    if (!packets.empty())
        output_->post([this, packets = std::move(packets)] {
            for (const media_packet_ptr& packet : packets)
                muxer_->write_packet(packet, video_stream);
        });
}

void encode_road::write_audio()
{
    while (const media_packet_ptr packet = audio_->receive_packet())
        muxer_->write_packet(packet, audio_stream);
}

} // namespace orvane::media
