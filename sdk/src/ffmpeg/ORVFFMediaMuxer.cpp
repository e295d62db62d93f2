/*
 * Wraps an FFmpeg output format context to write encoded packets into one container file. The
 * constructor picks the container, ties the context's URL and protocol whitelist to the file
 * protocol, and adds one stream for each codec context the caller gives, setting the global-header
 * flag when the container wants it. set_options and set_metadata then adjust the context, and open
 * copies each codec context's parameters and time base into its stream, opens the file and writes
 * the header. write_packet needs that header: it rescales each packet from its own time base to
 * its stream's and hands it to the interleaver. close writes the trailer, closes the file and
 * frees the context.
 */
#include "ffmpeg/ORVFFMediaMuxer.h"

#include "ffmpeg/ORVFFMPEGOptions.h"
#include "ffmpeg/ORVFFMediaPacket.h"
#include "ffmpeg/ORVFFUtils.h"
#include "orvane/media/media_settings.h"
#include "orvane/orv_log.h"

extern "C" {
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>

#include <cstring>

namespace orvane::media {

namespace {

// Output goes through FFmpeg's file protocol only: a path that looks like a
// URL ("http://…", "pipe:1") is still a file name.
constexpr const char* fileProtocol = "file";

// Prefixes the file protocol, so "a:b.mp4" becomes "file:a:b.mp4" and FFmpeg reads no other
// protocol out of the path.
std::string file_url(const std::string& path) { return std::string(fileProtocol) + ":" + path; }

// True when the format writes through an AVIOContext that this class must open and close; formats
// flagged AVFMT_NOFILE handle their own output.
bool owns_file(const AVFormatContext* context) { return !(context->oformat->flags & AVFMT_NOFILE); }

} // namespace

ff_simple_media_muxer_impl::ff_simple_media_muxer_impl(const std::string& container, const std::string& path,
                                                       const std::vector<void*>& codec_contexts)
    : path_(path)
{
    // Only the short name is matched, e.g. "mp4" or "matroska"; the path plays no part in choosing
    // the format.
    const AVOutputFormat* format = av_guess_format(container.c_str(), nullptr, nullptr);
    if (!format)
        BOOST_THROW_EXCEPTION(media_muxer::error_invalid_format() << boost::errinfo_api_function("av_guess_format"));
    AVFormatContext* raw = nullptr;
    const int rc = avformat_alloc_output_context2(&raw, format, nullptr, nullptr);
    // Any context that was allocated is owned by context_ before the check, so it is freed if the
    // constructor throws.
    context_.reset(raw);
    if (rc < 0 || !context_)
        BOOST_THROW_EXCEPTION(media_muxer::error("failed") << boost::errinfo_errno(-rc)
                                                           << boost::errinfo_api_function("avformat_alloc_output_context2"));
    // Muxers that reopen their output (the mp4 family's faststart) use the
    // context's URL and its protocol whitelist.
    context_->url = av_strdup(file_url(path_).c_str());
    if (!context_->url)
        BOOST_THROW_EXCEPTION(errors::bad_alloc());
    // Applies the same file-only limit to any output the muxer opens by itself.
    if (av_opt_set(context_.get(), "protocol_whitelist", fileProtocol, 0) < 0)
        BOOST_THROW_EXCEPTION(media_muxer::error("failed") << boost::errinfo_api_function("av_opt_set"));

    // Streams are created in the order of codec_contexts, so stream i pairs with
    // externalCodecs_[i]; a null entry still gets a stream and is refused later by open.
    for (void* codec : codec_contexts) {
        if (!avformat_new_stream(context_.get(), nullptr))
            BOOST_THROW_EXCEPTION(media_muxer::error("failed") << boost::errinfo_api_function("avformat_new_stream"));
        auto* codecContext = static_cast<AVCodecContext*>(codec);
        // Takes effect when the encoder is opened afterwards; a null context is refused by open.
        if (codecContext && (format->flags & AVFMT_GLOBALHEADER))
            codecContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        externalCodecs_.push_back(codecContext);
    }
}

// Once close has run, context_ is empty and nothing happens here; otherwise the file is closed but
// no trailer is written.
ff_simple_media_muxer_impl::~ff_simple_media_muxer_impl()
{
    if (context_ && owns_file(context_.get()))
        avio_closep(&context_->pb);
}

void ff_simple_media_muxer_impl::set_options(const media_muxer::settings_ptr& settings)
{
    if (!context_)
        BOOST_THROW_EXCEPTION(media_muxer::error("failed"));
    // The parsed settings are kept in options_ as well as applied to the context.
    options_ = media_settings::create(settings);
    apply_ffmpeg_params(context_.get(), "muxer", options_);
}

void ff_simple_media_muxer_impl::set_metadata(const media_muxer::settings_ptr& settings)
{
    if (!context_)
        BOOST_THROW_EXCEPTION(media_muxer::error("failed"));
    const auto tags = media_settings::create(settings);
    for (const auto& [key, value] : *tags) {
        if (!boost::starts_with(key, "metadata:"))
            continue;
        // "metadata:title:anything" sets the tag "title".
        std::vector<std::string> pieces;
        // "metadata:title:x" splits into {"metadata", "title", "x"}, so pieces[1] is the text
        // between the first and second colons.
        boost::split(pieces, key, boost::is_any_of(":"));
        // With flags 0 a tag name that comes again replaces the earlier value.
        if (const int rc = av_dict_set(&context_->metadata, pieces[1].c_str(), value.c_str(), 0); rc < 0)
            BOOST_THROW_EXCEPTION(media_muxer::error("failed to set a tag")
                                  << boost::errinfo_errno(-rc) << boost::errinfo_api_function("av_dict_set"));
    }
}

void ff_simple_media_muxer_impl::open()
{
    if (!context_)
        BOOST_THROW_EXCEPTION(media_muxer::error("failed"));
    // Each stream needs its codec context at the same index; a mismatch is reported before any
    // file is created.
    if (context_->nb_streams != externalCodecs_.size()) {
        const char* text = "[ff_simple_media_muxer_impl::open] nb_streams and externalCodecs_ must be same";
        orv_log_record(orv_log_error, text);
        BOOST_THROW_EXCEPTION(media_muxer::error(text));
    }
    for (unsigned i = 0; i < context_->nb_streams; ++i) {
        AVStream* stream = context_->streams[i];
        if (!stream) {
            orv_log_record(orv_log_error, "[ff_simple_media_muxer_impl::open] null stream (", i, ")");
            BOOST_THROW_EXCEPTION(media_muxer::error("[ff_simple_media_muxer_impl::open] null stream"));
        }
        const AVCodecContext* codec = externalCodecs_[i];
        if (!codec) {
            orv_log_record(orv_log_error, "[ff_simple_media_muxer_impl::open] null codec (", i, ")");
            BOOST_THROW_EXCEPTION(media_muxer::error("[ff_simple_media_muxer_impl::open] null codec"));
        }
        // This time base is only a request: avformat_write_header may replace it, which is why
        // write_packet reads the stream's time base afterwards.
        stream->time_base = codec->time_base;
        // Copies the codec id, dimensions, formats and extradata; an encoder opened with the
        // global-header flag carries its global headers in extradata.
        if (const int rc = avcodec_parameters_from_context(stream->codecpar, codec); rc < 0) {
            orv_log_record(orv_log_error, "[ff_simple_media_muxer_impl::open] avcodec_parameters_from_context failed (",
                           rc, ")");
            BOOST_THROW_EXCEPTION(media_muxer::error_write_header()
                                  << boost::errinfo_errno(-rc)
                                  << boost::errinfo_api_function("avcodec_parameters_from_context"));
        }
        // The stream's aspect ratio must agree with the one copied into codecpar, or
        // avformat_write_header fails on the mismatch.
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO)
            stream->sample_aspect_ratio = codec->sample_aspect_ratio;
    }
    // The file is opened only when the format needs it and no output is attached yet.
    if (owns_file(context_.get()) && !context_->pb) {
        AVDictionary* options = nullptr;
        // The whitelist passed through the options makes avio_open2 refuse any protocol but file;
        // the dictionary is freed whether or not the open succeeded.
        int rc = av_dict_set(&options, "protocol_whitelist", fileProtocol, 0);
        if (rc >= 0)
            rc = avio_open2(&context_->pb, file_url(path_).c_str(), AVIO_FLAG_WRITE, nullptr, &options);
        av_dict_free(&options);
        if (rc < 0) {
            orv_log_record(orv_log_error, "[ff_simple_media_muxer_impl::open] avio_open failed (", rc, ")");
            BOOST_THROW_EXCEPTION(media_muxer::error_create_file()
                                  << boost::errinfo_errno(-rc) << boost::errinfo_api_function("avio_open"));
        }
    }
    if (const int rc = avformat_write_header(context_.get(), nullptr); rc < 0) {
        orv_log_record(orv_log_error, "[ff_simple_media_muxer_impl::open] avformat_write_header failed (", rc, ")");
        BOOST_THROW_EXCEPTION(media_muxer::error_write_header()
                              << boost::errinfo_errno(-rc) << boost::errinfo_api_function("avformat_write_header"));
    }
    // Set only after a successful header; write_packet and the trailer in close depend on it.
    header_written_ = true;
}

void ff_simple_media_muxer_impl::write_packet(const media_packet_ptr& packet, int stream_index)
{
    if (!header_written_)
        BOOST_THROW_EXCEPTION(media_muxer::error("failed"));
    // A null packet writes nothing and is not treated as an error.
    if (!packet)
        return;
    // stream_index must name one of the streams created in the constructor.
    if (stream_index < 0 || static_cast<unsigned>(stream_index) >= context_->nb_streams)
        BOOST_THROW_EXCEPTION(errors::invalid_argument());

    const ffmpeg::packet_ptr out = ffmpeg::alloc_packet();
    // An FFmpeg packet (from an encoder or the demultiplexer) lends its
    // reference-counted payload; any other packet's bytes are copied.
    const auto* ffPacket = dynamic_cast<const ff_media_packet*>(packet.get());
    // An FFmpeg packet whose AVPacket is null falls through to the copying branch.
    if (ffPacket && ffPacket->av_packet()) {
        if (const int rc = av_packet_ref(out.get(), ffPacket->av_packet()); rc < 0)
            BOOST_THROW_EXCEPTION(media_muxer::error("failed")
                                  << boost::errinfo_errno(-rc) << boost::errinfo_api_function("av_packet_ref"));
    } else {
        // av_new_packet allocates get_size bytes plus zeroed padding; a size of 0 still gives a
        // valid empty packet.
        if (const int rc = av_new_packet(out.get(), packet->get_size()); rc < 0)
            BOOST_THROW_EXCEPTION(media_muxer::error("failed")
                                  << boost::errinfo_errno(-rc) << boost::errinfo_api_function("av_new_packet"));
        if (packet->get_size() > 0)
            std::memcpy(out->data, packet->get_data(), static_cast<size_t>(packet->get_size()));
    }
    // These fields override whatever av_packet_ref copied, so the packet's own accessors decide
    // the timing.
    out->pts = packet->get_pts();
    out->dts = packet->get_dts();
    out->duration = packet->get_duration();
    out->flags = packet->get_flags();
    out->stream_index = stream_index;
    // Example: a 25 fps packet in time base 1/25 with pts 3 becomes pts 3 × 12800 / 25 = 1536 in a
    // 1/12800 stream.
    const orv_rational_t from = packet->get_time_base();
    // avformat_write_header may have changed the stream's time base (mp4: 1/12800 for 25 fps).
    av_packet_rescale_ts(out.get(), AVRational{from.num, from.den}, context_->streams[stream_index]->time_base);
    // The interleaver buffers packets and orders them by dts across streams, so this packet may
    // reach the file on a later call or at the trailer.
    if (const int rc = av_interleaved_write_frame(context_.get(), out.get()); rc < 0)
        BOOST_THROW_EXCEPTION(media_muxer::error_write_packet()
                              << boost::errinfo_errno(-rc) << boost::errinfo_api_function("av_interleaved_write_frame"));
}

void ff_simple_media_muxer_impl::close()
{
    if (!context_)
        return;
    // write_flag is set only on an AVIOContext opened for writing, so a context whose file never
    // opened skips the trailer.
    if (header_written_ && context_->pb && context_->pb->write_flag) {
        // Not tried again: the muxer is torn down even when the trailer fails.
        header_written_ = false;
        // If this throws, the file stays open and the context is kept; a later close or the
        // destructor closes it.
        if (const int rc = av_write_trailer(context_.get()); rc < 0)
            BOOST_THROW_EXCEPTION(media_muxer::error_write_trailer()
                                  << boost::errinfo_errno(-rc) << boost::errinfo_api_function("av_write_trailer"));
    }
    // Closing the file can fail too (a full disk or a network file system
    // reports late); the file is then not complete.
    const int closed = owns_file(context_.get()) ? avio_closep(&context_->pb) : 0;
    // The context is freed before the close error is thrown, so a second close returns at once.
    context_.reset();
    if (closed < 0)
        BOOST_THROW_EXCEPTION(media_muxer::error_write_trailer()
                              << boost::errinfo_errno(-closed) << boost::errinfo_api_function("avio_closep"));
}

ff_simple_media_muxer::ff_simple_media_muxer(const std::string& container, const std::string& path,
                                             const std::vector<void*>& codec_contexts)
    : media_muxer(new ff_simple_media_muxer_impl(container, path, codec_contexts))
{
}

} // namespace orvane::media
