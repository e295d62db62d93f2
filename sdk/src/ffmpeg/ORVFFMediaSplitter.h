#pragma once
// The demultiplexer over libavformat, and the few routines that turn
// libavformat's return codes into SDK exceptions.

#include "ffmpeg/av_owners.h"
#include "orvane/media/media_splitter.h"

#include <boost/shared_ptr.hpp>

namespace orvane::media {

using AVPacketPtr = boost::shared_ptr<AVPacket>;
// Its deleter closes the input (and owns what the opening needed).
using AVFormatContextPtr = boost::shared_ptr<AVFormatContext>;

namespace details {
// A local file through FFmpeg's file protocol only; the file cannot make
// FFmpeg open any other input (playlists, references, segments). Throws
// errors::failure "could't open file".
AVFormatContextPtr orv_av_open_input_file(const char* path, const AVInputFormat* format, AVDictionary** options);
// A caller's byte stream. Throws errors::failure "could't open stream".
AVFormatContextPtr orv_av_open_input_file(const InputStreamPtr& stream, const AVInputFormat* format,
                                          AVDictionary** options);
// Throws errors::failure "could't receive stream info".
void orv_av_find_stream_info(AVFormatContext* context);
// errors::bad_alloc without memory.
AVPacketPtr orv_av_create_packet();
// The next packet, or empty with `eof` set at the end of the file. Any other
// failure, a read error (EIO) among them, throws media_splitter::error.
AVPacketPtr orv_av_read_frame(AVFormatContext* context, bool& eof);
// Throws media_splitter::error.
void orv_av_seek_frame(AVFormatContext* context, int stream_index, orv_ts_t timestamp, int flags);
} // namespace details

class ff_media_splitter : public media_splitter {
public:
    explicit ff_media_splitter(const char* path);
    ff_media_splitter(const InputStreamPtr& stream, const std::string& format);
};

} // namespace orvane::media
