#pragma once
// Writes encoded packets to an output file. media_muxer_creator makes one by
// a two-part format name: "ffmpeg/<container>" (any container FFmpeg knows,
// one stream per codec context, in order) or "orvane/ppm" (the packets'
// bytes appended to a plain file).
//
//     auto muxer = media_muxer_creator::create("ffmpeg/mp4", path, {video->get_private_data(),
//                                                                  audio->get_private_data()});
//     video->open(); audio->open();          // after the muxer: it sets global headers
//     muxer->set_metadata(tags);
//     muxer->open();
//     muxer->write_packet(packet, 0);
//     muxer->close();                        // throws when the file could not be finished

#include "orvane/errors.h"
#include "orvane/interface_base.h"
#include "orvane/media/media_packet.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace orvane {
class media_settings;
}

namespace orvane::media {

class media_muxer : private interface_base {
public:
    using settings_ptr = boost::shared_ptr<const media_settings>;

    class Impl : private impl_base {
    public:
        virtual ~Impl() = default;
        // Both default to errors::not_implemented.
        virtual void set_options(const settings_ptr& settings);
        virtual void set_metadata(const settings_ptr& settings);
        virtual void open() = 0;
        // Writes to the packet's own stream index.
        virtual void write_packet(const media_packet_ptr& packet);
        virtual void write_packet(const media_packet_ptr& packet, int stream_index) = 0;
        virtual void close() = 0;
    };

    // what(): "muxer : " followed by the text; the subclasses keep "orvane sdk error".
    class error : public errors::error {
    public:
        error() = default;
        explicit error(const std::string& text);
    };
    class error_create_file : public error {};
    class error_write_header : public error {};
    class error_write_packet : public error {};
    class error_write_trailer : public error {};
    class error_invalid_format : public error {};

    // Closes the implementation when nobody did; a failure is logged, not thrown.
    virtual ~media_muxer();
    media_muxer(const media_muxer&) = delete;
    media_muxer& operator=(const media_muxer&) = delete;

    void set_options(const settings_ptr& settings) { impl_->set_options(settings); }
    void set_metadata(const settings_ptr& settings) { impl_->set_metadata(settings); }
    void open() { impl_->open(); }
    void write_packet(const media_packet_ptr& packet) { impl_->write_packet(packet); }
    void write_packet(const media_packet_ptr& packet, int stream_index) { impl_->write_packet(packet, stream_index); }
    void close();
    // Replaces the implementation, deleting the previous one.
    void reset_impl(Impl* impl);

protected:
    // Takes ownership of `impl`.
    explicit media_muxer(Impl* impl) : impl_(impl) {}

private:
    Impl* impl_;
};

using media_muxer_ptr = boost::shared_ptr<media_muxer>;

class media_muxer_creator {
public:
    class error_invalid_format : public virtual errors::error {};

    // "ffmpeg/<container>" (further pieces ignored) or "orvane/ppm" (the
    // contexts are ignored); anything else throws error_invalid_format. A
    // container FFmpeg does not know throws media_muxer::error_invalid_format.
    // The codec contexts must outlive open.
    static boost::shared_ptr<media_muxer> create(const std::string& format, const std::string& path,
                                                 std::vector<void*> codec_contexts);
    static boost::shared_ptr<media_muxer> create(const std::string& format, const std::string& path);
};

} // namespace orvane::media
