#pragma once
// The video encoder queue: frames go in, encoded packets come out first in,
// first out. Encoders are made by name through video_encoder_creator:
//
//     auto encoder = video_encoder_creator::create("orvane/ffmpeg", settings);
//     encoder->open();
//     encoder->send_video(timed_frame);
//     while (auto packet = encoder->receive_packet()) mux(packet);
//     encoder->send_video(video_data_timed_ptr());   // end of input: drains the codec

#include "orvane/errors.h"
#include "orvane/interface_base.h"
#include "orvane/media/media_packet.h"
#include "orvane/media/media_source.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane {
class media_settings;
}

namespace orvane::media {

class video_data;

class video_encoder_queue : private interface_base {
public:
    using frame_ptr = boost::shared_ptr<const video_data>;
    using timed_frame_ptr = boost::shared_ptr<const video_data_timed>;

    class Impl : private impl_base {
    public:
        using frame_ptr = video_encoder_queue::frame_ptr;
        using timed_frame_ptr = video_encoder_queue::timed_frame_ptr;

        virtual ~Impl() = default;
        virtual void open() = 0;
        virtual void send_video(const frame_ptr& frame) = 0;
        // Encodes the block's frame, ignoring its time; a null block is ignored.
        virtual void send_video(const timed_frame_ptr& block);
        // Empty when no packet is ready.
        virtual media_packet_ptr receive_packet() = 0;
        // The encoder's AVCodecContext*, owned by the encoder; null when it has none.
        virtual void* get_private_data();
    };

    // what(): "video encoder: " followed by the text.
    class error : public virtual errors::error {
    public:
        explicit error(const std::string& text);
        ORVANE_COPY_DERIVED_ERROR_MESSAGE(error, errors::error)
    };

    virtual ~video_encoder_queue();
    video_encoder_queue(const video_encoder_queue&) = delete;
    video_encoder_queue& operator=(const video_encoder_queue&) = delete;

    void open();
    void send_video(const frame_ptr& frame);
    void send_video(const timed_frame_ptr& block);
    media_packet_ptr receive_packet();
    void* get_private_data() const;

protected:
    // Takes ownership of `impl`.
    explicit video_encoder_queue(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

using video_encoder_queue_ptr = boost::shared_ptr<video_encoder_queue>;

class video_encoder_creator {
public:
    // `name` is "orvane/" + a registered name ("ffmpeg", "ppm"); further
    // "/" pieces are ignored. Throws errors::invalid_operation for another
    // first piece or a missing second one; an unregistered name gives an
    // empty pointer.
    static boost::shared_ptr<video_encoder_queue> create(const char* name,
                                                         const boost::shared_ptr<const media_settings>& settings);
    static boost::shared_ptr<video_encoder_queue> create(const std::string& name,
                                                         const boost::shared_ptr<const media_settings>& settings);
    // The name is the settings' "video_encoder" value; settings must not be null.
    static boost::shared_ptr<video_encoder_queue> create(const boost::shared_ptr<const media_settings>& settings);
    static boost::shared_ptr<video_encoder_queue> create(const char* name);
};

} // namespace orvane::media
