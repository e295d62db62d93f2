#pragma once
// Descriptions of an open input: the file, read live from the format
// context, and each stream, copied when asked for.

#include "ffmpeg/av_owners.h"
#include "orvane/media/media_splitter.h"

namespace orvane::media {

class ff_file_info_general : public file_info_general {
public:
    // `context` is not owned and must outlive the object.
    explicit ff_file_info_general(const AVFormatContext* context);
};

class ff_stream_info : public stream_info {
public:
    // Throws errors::invalid_pointer for a null context or stream.
    static stream_info_ptr create(const AVFormatContext* context, const AVStream* stream);

private:
    explicit ff_stream_info(Impl* impl) : stream_info(impl) {}
};

} // namespace orvane::media
