#pragma once
// Decoders turn the packets of one stream into pictures or blocks of samples
// stamped with duration and position (milliseconds). A decoder is made from
// a decoder description: a snapshot of a stream's codec parameters, made by
// the demultiplexer for each stream or by hand for an audio codec.
//
//     auto info = boost::dynamic_pointer_cast<audio_decoder_info>(stream->get_decoder_info());
//     auto decoder = audio_decoder::create(info.get());
//     audio_data_timed_ptr block = decoder->decode_timed(packet);

#include "orvane/errors.h"
#include "orvane/interface_base.h"
#include "orvane/media/media_packet.h"
#include "orvane/media/media_source.h"
#include "orvane/media/types.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

namespace orvane::media {

// FFmpeg's AVCodecID.
using orv_codec_id_t = int32_t;

class audio_data;
class video_data;

// ---- decoder descriptions ------------------------------------------------

class decoder_info : private interface_base {
public:
    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        virtual const uint8_t* get_extradata() const = 0;   // null when none
        virtual int get_extradata_size() const = 0;
        virtual std::string get_codec_name() const = 0;     // always empty
        // Decoder family: 0 is FFmpeg, the only one there is.
        virtual int get_codec_base() const = 0;
        virtual int get_codec_type() const = 0;             // 0 video, 1 audio
        virtual orv_codec_id_t get_codec_id() const = 0;
        virtual unsigned int get_codec_tag() const = 0;
        virtual int get_profile() const = 0;
        virtual int get_level() const = 0;
        virtual int get_bit_rate() const = 0;
        virtual orv_rational_t get_time_base() const = 0;
        virtual int get_rc_max_rate() const = 0;
        virtual int get_rc_buffer_size() const = 0;
    };

    virtual ~decoder_info() = 0;
    decoder_info(const decoder_info&) = delete;
    decoder_info& operator=(const decoder_info&) = delete;

    const uint8_t* get_extradata() const { return impl_->get_extradata(); }
    int get_extradata_size() const { return impl_->get_extradata_size(); }
    std::string get_codec_name() const { return impl_->get_codec_name(); }
    int get_codec_base() const { return impl_->get_codec_base(); }
    int get_codec_type() const { return impl_->get_codec_type(); }
    orv_codec_id_t get_codec_id() const { return impl_->get_codec_id(); }
    unsigned int get_codec_tag() const { return impl_->get_codec_tag(); }
    int get_profile() const { return impl_->get_profile(); }
    int get_level() const { return impl_->get_level(); }
    int get_bit_rate() const { return impl_->get_bit_rate(); }
    orv_rational_t get_time_base() const { return impl_->get_time_base(); }
    int get_rc_max_rate() const { return impl_->get_rc_max_rate(); }
    int get_rc_buffer_size() const { return impl_->get_rc_buffer_size(); }

protected:
    // Takes ownership of `impl`.
    explicit decoder_info(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};
using decoder_info_ptr = boost::shared_ptr<decoder_info>;

class video_decoder_info : public decoder_info {
public:
    class Impl : public decoder_info::Impl {
    public:
        virtual int get_width() const = 0;
        virtual int get_height() const = 0;
        virtual orv_pixel_format_t get_pix_fmt() const = 0;
        virtual bool has_b_frames() const = 0;
        virtual orv_rational_t get_sample_aspect_ratio() const = 0;
        virtual const uint16_t* get_intra_matrix() const = 0;   // 64 coefficients or null
        virtual const uint16_t* get_inter_matrix() const = 0;
        virtual int get_reference_frames() const = 0;
        virtual int get_ticks_per_frame() const = 0;
    };

    int get_width() const { return impl_->get_width(); }
    int get_height() const { return impl_->get_height(); }
    orv_pixel_format_t get_pix_fmt() const { return impl_->get_pix_fmt(); }
    bool has_b_frames() const { return impl_->has_b_frames(); }
    orv_rational_t get_sample_aspect_ratio() const { return impl_->get_sample_aspect_ratio(); }
    const uint16_t* get_intra_matrix() const { return impl_->get_intra_matrix(); }
    const uint16_t* get_inter_matrix() const { return impl_->get_inter_matrix(); }
    int get_reference_frames() const { return impl_->get_reference_frames(); }
    int get_ticks_per_frame() const { return impl_->get_ticks_per_frame(); }

protected:
    explicit video_decoder_info(Impl* impl) : decoder_info(impl), impl_(impl) {}

private:
    Impl* impl_;   // the base's implementation, not owned a second time
};

class audio_decoder_info : public decoder_info {
public:
    class Impl : public decoder_info::Impl {
    public:
        virtual int get_sample_rate() const = 0;
        virtual int get_channels_count() const = 0;
        virtual orv_sample_format_t get_sample_format() const = 0;
        virtual int get_block_align() const = 0;
        virtual int64_t get_channel_layout() const = 0;
        virtual int get_bits_per_coded_sample() const = 0;
        virtual int get_bits_per_raw_sample() const = 0;
    };

    // A description of an audio codec by hand: codec base 0, type 1,
    // sample format 1 ("S16"), time base 0/1; a size of 0 gives no extra data.
    static boost::shared_ptr<audio_decoder_info> create(orv_codec_id_t codec_id, int sample_rate, int channels,
                                                        const uint8_t* extradata, int extradata_size);

    int get_sample_rate() const { return impl_->get_sample_rate(); }
    int get_channels_count() const { return impl_->get_channels_count(); }
    orv_sample_format_t get_sample_format() const { return impl_->get_sample_format(); }
    int get_sample_align() const { return impl_->get_block_align(); }
    int64_t get_channel_layout() const { return impl_->get_channel_layout(); }
    int get_bits_per_coded_sample() const { return impl_->get_bits_per_coded_sample(); }
    int get_bits_per_raw_sample() const { return impl_->get_bits_per_raw_sample(); }

protected:
    explicit audio_decoder_info(Impl* impl) : decoder_info(impl), impl_(impl) {}

private:
    Impl* impl_;
};

// ---- the codec's names (the additional information of a decoder) --------

class decoder_additional_info : private interface_base {
public:
    decoder_additional_info(std::string codec_name, std::string codec_long_name);
    virtual ~decoder_additional_info();
    decoder_additional_info(const decoder_additional_info&) = delete;
    decoder_additional_info& operator=(const decoder_additional_info&) = delete;

    std::string get_codec_name() const;        // short name, "aac"
    std::string get_codec_long_name() const;   // "AAC (Advanced Audio Coding)"

private:
    struct names;
    names* impl_;
};

// ---- decoders ------------------------------------------------------------

// Options for making a video decoder; accepted and not used.
class additional_settings;

class decoder : private interface_base {
public:
    // Both carry the SDK's default message.
    class create_error : public virtual errors::error {};
    class decode_error : public virtual errors::error {};

    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        // Drops what the codec still holds.
        virtual void reset() = 0;
        // A new description of the open codec.
        virtual decoder_info_ptr get_decoder_info() const = 0;
        virtual boost::shared_ptr<decoder_additional_info> get_additional_info() const = 0;
    };

    virtual ~decoder() = 0;
    decoder(const decoder&) = delete;
    decoder& operator=(const decoder&) = delete;

    void reset() { impl_->reset(); }
    decoder_info_ptr get_decoder_info() const { return impl_->get_decoder_info(); }
    boost::shared_ptr<decoder_additional_info> get_additional_info() const { return impl_->get_additional_info(); }

protected:
    // Takes ownership of `impl`.
    explicit decoder(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

class video_decoder : public decoder {
public:
    class Impl : public decoder::Impl {
    public:
        virtual boost::shared_ptr<video_data> decode(const media_packet_ptr& packet) = 0;
        virtual video_data_timed_ptr decode_timed(const media_packet_ptr& packet) = 0;
    };

    // The picture this packet completed, a copy that owns its pixels; empty
    // while the decoder still needs packets. Throws decode_error.
    boost::shared_ptr<video_data> decode(const media_packet_ptr& packet) { return impl_->decode(packet); }
    // The same with the decoding time stamp of `packet` as position.
    video_data_timed_ptr decode_timed(const media_packet_ptr& packet) { return impl_->decode_timed(packet); }

protected:
    explicit video_decoder(Impl* impl) : decoder(impl), impl_(impl) {}

private:
    Impl* impl_;
};
using video_decoder_ptr = boost::shared_ptr<video_decoder>;

class audio_decoder : public decoder {
public:
    class Impl : public decoder::Impl {
    public:
        virtual boost::shared_ptr<audio_data> decode(const media_packet_ptr& packet) = 0;
        virtual audio_data_timed_ptr decode_timed(const media_packet_ptr& packet) = 0;
        virtual void restart() = 0;
    };

    // An FFmpeg decoder; empty when the description's codec base is not 0.
    // Throws create_error when the codec has no decoder or does not open.
    static boost::shared_ptr<audio_decoder> create(const audio_decoder_info* info);

    // Every sample the packet decoded into (possibly none). A packet that
    // fails to decode contributes what came out before the failure.
    boost::shared_ptr<audio_data> decode(const media_packet_ptr& packet) { return impl_->decode(packet); }
    // Always a block: positioned at the packet's pts when it has one, else
    // where the previous block ended.
    audio_data_timed_ptr decode_timed(const media_packet_ptr& packet) { return impl_->decode_timed(packet); }
    void restart() { impl_->restart(); }

protected:
    explicit audio_decoder(Impl* impl) : decoder(impl), impl_(impl) {}

private:
    Impl* impl_;
};
using audio_decoder_ptr = boost::shared_ptr<audio_decoder>;

class video_decoder_creator {
public:
    // An FFmpeg decoder; empty when the description's codec base is not 0.
    static video_decoder_ptr create(const video_decoder_info* info, const additional_settings* settings = nullptr);
};

} // namespace orvane::media
