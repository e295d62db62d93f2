#pragma once
// encode_road: the way from a video and an audio encoder into one file,
// written once for the producer, the encode benchmark and the muxer tests.
// The muxer's stream 0 is the video, 1 the audio; every send writes the
// packets its encoder has ready, and the two ends drain what the encoders
// hold back (x264 keeps dozens of frames, AAC a frame of samples and its
// delay).
//
// Video is encoded on the caller's thread; audio encoding and every write to
// the muxer run on an output thread of the road's own, in the order the
// calls were made, so the file gets the same packets in the same order as if
// one thread did everything while the caller only feeds x264. A failure on
// the output thread is thrown by the next call.
//
//     encode_road road(video, audio, media_muxer_creator::create("ffmpeg/mp4", path,
//                      {video->get_private_data(), audio->get_private_data()}));
//     road.open();
//     road.send_video(frame);   road.send_audio(block);   ...
//     road.end_video();         road.end_audio();
//     road.close();

#include "orvane/media/audio_encoder.h"
#include "orvane/media/media_muxer.h"
#include "orvane/media/video_encoder.h"

#include <memory>

namespace orvane::media {

class ordered_worker;

class encode_road {
public:
    // The muxer is made from the encoders' private data before they open.
    encode_road(video_encoder_queue_ptr video, audio_encoder_queue_ptr audio, media_muxer_ptr muxer);
    // Writes what was sent before (a released muxer still gets every packet),
    // unless the output thread failed.
    ~encode_road();
    encode_road(const encode_road&) = delete;
    encode_road& operator=(const encode_road&) = delete;

    // The encoders, then the muxer: the encoders' global headers reach it.
    void open();
    void send_video(const video_encoder_queue::timed_frame_ptr& frame);
    void send_audio(const audio_encoder_queue::block_ptr& block);
    void send_audio(const audio_encoder_queue::timed_block_ptr& block);
    // No more pictures: the frames the encoder held back are written.
    void end_video();
    // No more sound: the samples short of a whole codec frame and the
    // codec's delayed packets are written.
    void end_audio();
    // Waits for the output thread, then writes the trailer; throws when the
    // file could not be finished.
    void close();
    // Stops the output thread: what waits is dropped, a running task ends
    // first. Afterwards the muxer may be closed or discarded by its owner;
    // the road takes no more calls.
    void abandon() noexcept;

    // Set up before open: afterwards the output thread uses it.
    media_muxer& muxer() { return *muxer_; }

private:
    void post_video_packets();
    void write_audio();

    video_encoder_queue_ptr video_;
    audio_encoder_queue_ptr audio_;
    media_muxer_ptr muxer_;
    // Last: it goes first, while the encoders and the muxer its tasks use live.
    std::unique_ptr<ordered_worker> output_;
};

} // namespace orvane::media
