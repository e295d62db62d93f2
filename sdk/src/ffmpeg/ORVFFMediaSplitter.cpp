/*
 * Opens media with libavformat and hands out its packets as ff_media_packet objects. A path is
 * opened through a gate installed as the context's io_open, which lets only that path be opened,
 * once, read-only, through the file protocol; a caller's stream is read through a custom
 * AVIOContext whose callbacks forward to the InputStream. Each opener returns a shared context
 * whose deleter closes the input and keeps the gate or stream adapter alive as long as the
 * context. The splitter probes stream info once, caches each stream's media type, time base and
 * frame rate, and attaches them to every packet it reads.
 */
#include "ffmpeg/ORVFFMediaSplitter.h"

#include "ffmpeg/ORVFFMediaPacket.h"
#include "ffmpeg/ORVFFStreamInfo.h"
#include "ffmpeg/ORVFFUtils.h"

#include <boost/make_shared.hpp>

#include <string>
#include <vector>

namespace orvane::media {

namespace {

// The one input a context may open: the path given at opening, once.
// Demuxers that open further inputs (playlists, references, segments) do so
// through the context's io_open, or, like concat, through a nested context
// that inherits the protocol whitelist; the first are refused here, the
// second find no protocol allowed.
struct input_gate {
    std::string url;
    bool opened = false;
};

int openGatedInput(AVFormatContext* context, AVIOContext** pb, const char* url, int flags, AVDictionary** options)
{
    // opaque holds a gate only for path openings; a stream opening sets it null, so every io_open
    // there is refused.
    auto* gate = static_cast<input_gate*>(context->opaque);
    // A second open of the same path is refused like any other URL, as is any write.
    if (!gate || gate->opened || !url || gate->url != url || (flags & AVIO_FLAG_WRITE))
        return AVERROR(EPERM);
    // Marked before opening, so a failed open is not tried again either.
    gate->opened = true;
    if (const int rc = av_dict_set(options, "protocol_whitelist", "file", 0); rc < 0)
        return rc;
    // "file:" keeps a name with a colon ("a:b.mp3", "http:x") a local path.
    const std::string fileUrl = "file:" + gate->url;
    return avio_open2(pb, fileUrl.c_str(), flags, &context->interrupt_callback, options);
}

ffmpeg::format_input_ptr allocateContext(input_gate* gate)
{
    ffmpeg::format_input_ptr context(avformat_alloc_context());
    if (!context)
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    context->opaque = gate;
    // avformat_open_input opens the main input of a path through io_open too, so that first open
    // passes the gate and uses the opened flag.
    context->io_open = openGatedInput;
    // No protocol has this name: nested contexts may open nothing.
    context->protocol_whitelist = av_strdup("none");
    if (!context->protocol_whitelist)
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    return context;
}

// Adapts a caller's InputStream to FFmpeg's custom input.
class FFMPEGInputContext {
public:
    explicit FFMPEGInputContext(InputStreamPtr stream) : stream_(std::move(stream))
    {
        // Allocated with av_malloc because FFmpeg's AVIOContext owns and may reallocate this
        // buffer.
        auto* buffer = static_cast<uint8_t*>(av_malloc(bufferSize));
        if (!buffer)
            BOOST_THROW_EXCEPTION(errors::bad_alloc());
        // Write flag 0 and no write callback make the context read-only; the seek callback also
        // answers size queries.
        io_ = avio_alloc_context(buffer, bufferSize, 0, this, &FFMPEGInputContext::read, nullptr,
                                 &FFMPEGInputContext::seek);
        if (!io_) {
            av_free(buffer);
            BOOST_THROW_EXCEPTION(errors::bad_alloc());
        }
    }
    ~FFMPEGInputContext()
    {
        // FFmpeg may have replaced the buffer it was given: free the current one.
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    FFMPEGInputContext(const FFMPEGInputContext&) = delete;
    FFMPEGInputContext& operator=(const FFMPEGInputContext&) = delete;

    AVIOContext* getAvIoContext() const { return io_; }

private:
    static int read(void* opaque, uint8_t* buffer, int size)
    {
        // The stream's return value goes to FFmpeg unchanged: a byte count, or a negative AVERROR
        // at the end or on failure.
        return static_cast<FFMPEGInputContext*>(opaque)->stream_->read(buffer, size);
    }
    static int64_t seek(void* opaque, int64_t offset, int whence)
    {
        InputStream& stream = *static_cast<FFMPEGInputContext*>(opaque)->stream_;
        // With AVSEEK_SIZE FFmpeg asks only for the total size and expects no move; other whence
        // values go to the stream's seek.
        return whence == AVSEEK_SIZE ? stream.get_size() : stream.seek(offset, whence);
    }

    static constexpr int bufferSize = 4096;
    InputStreamPtr stream_;
    AVIOContext* io_ = nullptr;
};

class av_media_splitter_impl : public media_splitter::Impl {
public:
    // file_info_ is declared after context_, so it is built from the opened context before
    // avformat_find_stream_info runs in the body.
    explicit av_media_splitter_impl(AVFormatContextPtr context)
        : context_(std::move(context)), file_info_(boost::make_shared<ff_file_info_general>(context_.get()))
    {
        details::orv_av_find_stream_info(context_.get());
        const unsigned int count = context_->nb_streams;
        // A stream that is null keeps video and 0/1; one without codecpar keeps video with its
        // real time base and frame rate.
        media_types_.assign(count, orv_media_type_video);
        time_bases_.assign(count, orv_rational_t{0, 1});
        frame_rates_.assign(count, orv_rational_t{0, 1});
        for (unsigned int i = 0; i < count; ++i) {
            const AVStream* stream = context_->streams[i];
            if (!stream)
                continue;
            time_bases_[i] = {stream->time_base.num, stream->time_base.den};
            frame_rates_[i] = {stream->r_frame_rate.num, stream->r_frame_rate.den};
            if (stream->codecpar)
                media_types_[i] = static_cast<orv_media_type_t>(stream->codecpar->codec_type);
        }
    }

    media_packet_ptr read_packet() override
    {
        if (!context_)
            BOOST_THROW_EXCEPTION(errors::invalid_operation());
        bool eof = false;
        AVPacketPtr packet = details::orv_av_read_frame(context_.get(), eof);
        // eof_ is updated on every read, so a read after the end reports true and a seek followed
        // by a read clears it.
        eof_ = eof;
        if (!packet)
            return nullptr;
        const auto index = static_cast<size_t>(packet->stream_index);
        // A stream FFmpeg added while reading is not described.
        if (packet->stream_index < 0 || index >= media_types_.size())
            return boost::make_shared<ff_media_packet>(packet, orv_media_type_unknown, orv_rational_t{0, 1},
                                                       orv_rational_t{0, 1});
        return boost::make_shared<ff_media_packet>(packet, media_types_[index], time_bases_[index],
                                                   frame_rates_[index]);
    }

    void seek(long long timestamp) override
    {
        if (!context_)
            BOOST_THROW_EXCEPTION(errors::invalid_operation());
        // Stream index -1 means timestamp is in AV_TIME_BASE units, e.g. 2500000 for 2.5 s.
        details::orv_av_seek_frame(context_.get(), -1, timestamp, 0);
    }

    boost::shared_ptr<file_info_general> get_file_info() const override { return file_info_; }

    stream_info_ptr get_stream_info(unsigned int index) const override
    {
        if (!context_)
            BOOST_THROW_EXCEPTION(errors::invalid_operation());
        if (index >= context_->nb_streams)
            BOOST_THROW_EXCEPTION(errors::invalid_argument());
        // A new description is created on each call.
        return ff_stream_info::create(context_.get(), context_->streams[index]);
    }

    bool is_eof() const override { return eof_; }

private:
    AVFormatContextPtr context_;
    boost::shared_ptr<file_info_general> file_info_;
    bool eof_ = false;
    std::vector<orv_media_type_t> media_types_;
    std::vector<orv_rational_t> time_bases_;
    std::vector<orv_rational_t> frame_rates_;
};

const AVInputFormat* findFormat(const std::string& name)
{
    // An empty name gives null, which lets avformat_open_input probe the format; an unknown name
    // also gives null.
    return name.empty() ? nullptr : av_find_input_format(name.c_str());
}

} // namespace

namespace details {

AVFormatContextPtr orv_av_open_input_file(const char* path, const AVInputFormat* format, AVDictionary** options)
{
    if (!path)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    // Shared so the context's deleter can keep it alive for as long as opaque points at it.
    auto gate = boost::make_shared<input_gate>();
    gate->url = path;
    AVFormatContext* raw = allocateContext(gate.get()).release();
    // avformat_open_input frees the context when it fails.
    if (const int rc = avformat_open_input(&raw, path, format, options); rc < 0)
        BOOST_THROW_EXCEPTION(errors::failure("could't open file")
                              << boost::errinfo_errno(-rc) << boost::errinfo_api_function("av_open_input_file")
                              << boost::errinfo_file_name(path));
    // The deleter captures gate, so the gate lives until the context is closed.
    return AVFormatContextPtr(raw, [gate](AVFormatContext* context) { avformat_close_input(&context); });
}

AVFormatContextPtr orv_av_open_input_file(const InputStreamPtr& stream, const AVInputFormat* format,
                                          AVDictionary** options)
{
    if (!stream)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    auto input = boost::make_shared<FFMPEGInputContext>(stream);
    // No gate: the demuxer of a stream can open no further input.
    AVFormatContext* raw = allocateContext(nullptr).release();
    // With pb set, avformat_open_input reads from this context rather than opening the name it is
    // given, and it does not free a pb it did not open.
    raw->pb = input->getAvIoContext();
    if (const int rc = avformat_open_input(&raw, "inputstream", format, options); rc < 0)
        BOOST_THROW_EXCEPTION(errors::failure("could't open stream")
                              << boost::errinfo_errno(-rc) << boost::errinfo_api_function("av_open_input_file"));
    // The input context outlives the format context that reads through it.
    return AVFormatContextPtr(raw, [input](AVFormatContext* context) { avformat_close_input(&context); });
}

void orv_av_find_stream_info(AVFormatContext* context)
{
    if (const int rc = avformat_find_stream_info(context, nullptr); rc < 0)
        BOOST_THROW_EXCEPTION(errors::failure("could't receive stream info")
                              << boost::errinfo_errno(-rc) << boost::errinfo_api_function("av_find_stream_info"));
}

AVPacketPtr orv_av_create_packet()
{
    return AVPacketPtr(ffmpeg::alloc_packet());
}

AVPacketPtr orv_av_read_frame(AVFormatContext* context, bool& eof)
{
    AVPacketPtr packet = orv_av_create_packet();
    int rc = 0;
    // EAGAIN means no packet is ready yet; the read is repeated until a packet, the end or another
    // error arrives.
    do
        rc = av_read_frame(context, packet.get());
    while (rc == AVERROR(EAGAIN));
    // At the end the allocated packet is dropped and null is returned.
    eof = rc == AVERROR_EOF;
    if (eof)
        return nullptr;
    if (rc < 0)
        BOOST_THROW_EXCEPTION(media_splitter::error() << boost::errinfo_errno(-rc)
                                                      << boost::errinfo_api_function("av_read_frame"));
    // The packet owns its bytes, so it outlives later reads and seeks.
    if (const int made = av_packet_make_refcounted(packet.get()); made < 0)
        BOOST_THROW_EXCEPTION(media_splitter::error() << boost::errinfo_errno(-made)
                                                      << boost::errinfo_api_function("av_read_frame"));
    return packet;
}

void orv_av_seek_frame(AVFormatContext* context, int stream_index, orv_ts_t timestamp, int flags)
{
    if (const int rc = av_seek_frame(context, stream_index, timestamp, flags); rc < 0)
        BOOST_THROW_EXCEPTION(media_splitter::error() << boost::errinfo_errno(-rc)
                                                      << boost::errinfo_api_function("av_seek_frame"));
}

} // namespace details

ff_media_splitter::ff_media_splitter(const char* path)
    : media_splitter(new av_media_splitter_impl(details::orv_av_open_input_file(path, nullptr, nullptr)))
{
}

ff_media_splitter::ff_media_splitter(const InputStreamPtr& stream, const std::string& format)
    : media_splitter(new av_media_splitter_impl(details::orv_av_open_input_file(stream, findFormat(format), nullptr)))
{
}

} // namespace orvane::media
