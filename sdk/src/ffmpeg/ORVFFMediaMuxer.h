#pragma once
// The FFmpeg container muxer: one output stream per codec context, in the
// order given. Made before the encoders are opened, so a container that
// wants global headers gets AV_CODEC_FLAG_GLOBAL_HEADER into their contexts.

#include "ffmpeg/av_owners.h"
#include "orvane/media/media_muxer.h"

#include <string>
#include <vector>

namespace orvane::media {

class ff_simple_media_muxer_impl : public media_muxer::Impl {
public:
    // Throws media_muxer::error_invalid_format for a container FFmpeg does not know.
    ff_simple_media_muxer_impl(const std::string& container, const std::string& path,
                               const std::vector<void*>& codec_contexts);
    // Frees the context and closes the file when close did not.
    ~ff_simple_media_muxer_impl() override;

    // "ffmpeg/muxer/<option>[<type>]" keys, reaching the muxer's private options too.
    void set_options(const media_muxer::settings_ptr& settings) override;
    // "metadata:<tag>" keys set container tags.
    void set_metadata(const media_muxer::settings_ptr& settings) override;
    // Stream parameters from the (opened) codec contexts, file, header.
    void open() override;
    using media_muxer::Impl::write_packet;
    // Throws errors::invalid_argument for an index the muxer has no stream for.
    void write_packet(const media_packet_ptr& packet, int stream_index) override;
    // Writes the trailer and closes the file, checking both: throws
    // media_muxer::error_write_trailer when the file could not be finished.
    // The trailer is not tried again by a later close.
    void close() override;

private:
    std::vector<AVCodecContext*> externalCodecs_;
    ffmpeg::format_context_ptr context_;
    std::string path_;
    bool header_written_ = false;
    media_muxer::settings_ptr options_;
};

class ff_simple_media_muxer : public media_muxer {
public:
    ff_simple_media_muxer(const std::string& container, const std::string& path,
                          const std::vector<void*>& codec_contexts);
};

} // namespace orvane::media
