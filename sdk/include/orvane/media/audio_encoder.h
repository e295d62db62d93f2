#pragma once
// The audio encoder queue: sample blocks of any format and size go in,
// encoded packets come out first in, first out. Encoders are made by name
// through audio_encoder_creator:
//
//     auto encoder = audio_encoder_creator::create("orvane/ffmpeg", format, settings);
//     encoder->open();
//     encoder->send_audio(block);
//     while (auto packet = encoder->receive_packet()) mux(packet);
//     encoder->flush();   // until a flush finds nothing held: see flush()

#include "orvane/errors.h"
#include "orvane/interface_base.h"
#include "orvane/media/media_packet.h"
#include "orvane/media/media_source.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {
class media_settings;
}

namespace orvane::media {

class audio_data;
class audio_format;

class audio_encoder_queue : private interface_base {
public:
    using block_ptr = boost::shared_ptr<const audio_data>;
    using timed_block_ptr = boost::shared_ptr<const audio_data_timed>;
    using extra_data_ptr = boost::shared_ptr<const std::vector<uint8_t>>;

    class Impl : private impl_base {
    public:
        using block_ptr = audio_encoder_queue::block_ptr;
        using timed_block_ptr = audio_encoder_queue::timed_block_ptr;
        using extra_data_ptr = audio_encoder_queue::extra_data_ptr;

        virtual ~Impl() = default;
        virtual void open() = 0;
        // A null block flushes.
        virtual void send_audio(const block_ptr& block) = 0;
        virtual void send_audio(const timed_block_ptr& block) = 0;
        virtual media_packet_ptr receive_packet() = 0;
        virtual extra_data_ptr get_extra_data() const = 0;
        // The encoder's AVCodecContext*, owned by the encoder.
        virtual void* get_private_data() const = 0;
        virtual boost::shared_ptr<audio_format> get_audio_format() const = 0;
    };

    // what(): "audio encoder: " followed by the text.
    class error : public virtual errors::orv_error {
    public:
        explicit error(const std::string& text);
        ORVANE_COPY_ERROR_MESSAGE(error)
    };

    virtual ~audio_encoder_queue();
    audio_encoder_queue(const audio_encoder_queue&) = delete;
    audio_encoder_queue& operator=(const audio_encoder_queue&) = delete;

    void open();
    void send_audio(const block_ptr& block);
    void send_audio(const timed_block_ptr& block);
    // Sends what the encoder holds as a last, shorter frame; when it holds
    // nothing, ends the input and collects the codec's delayed packets.
    // Flush until a flush finds nothing held to get every packet out.
    void flush();
    media_packet_ptr receive_packet();
    extra_data_ptr get_extra_data() const;
    void* get_private_data() const;
    boost::shared_ptr<audio_format> get_audio_format() const;

protected:
    // Takes ownership of `impl`.
    explicit audio_encoder_queue(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

using audio_encoder_queue_ptr = boost::shared_ptr<audio_encoder_queue>;

class audio_encoder_creator {
public:
    // Names as video_encoder_creator. The encoder gets a copy of `settings`
    // with the format's four audio keys written over it; a null format adds
    // nothing. The caller's map is not changed.
    static boost::shared_ptr<audio_encoder_queue> create(const std::string& name,
                                                         const boost::shared_ptr<const audio_format>& format,
                                                         const boost::shared_ptr<const media_settings>& settings);
};

} // namespace orvane::media
