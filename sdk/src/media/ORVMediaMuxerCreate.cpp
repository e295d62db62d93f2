/*
 * Default behaviour shared by muxer implementations, the muxer's teardown, and the creator that
 * picks a muxer from a "<family>/<name>" format. "orvane/ppm" gives the raw packet file,
 * "ffmpeg/<container>" goes to the media library, and anything else throws error_invalid_format.
 * The muxer owns its Impl.
 */
#include "media/ORVRAWFile.h"
#include "media/media_library.h"
#include "orvane/orv_log.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/make_shared.hpp>

namespace orvane::media {

// Implementations without options or metadata keep these defaults, which throw.
void media_muxer::Impl::set_options(const settings_ptr&) { BOOST_THROW_EXCEPTION(errors::not_implemented()); }

void media_muxer::Impl::set_metadata(const settings_ptr&) { BOOST_THROW_EXCEPTION(errors::not_implemented()); }

void media_muxer::Impl::write_packet(const media_packet_ptr& packet)
{
    write_packet(packet, packet->get_stream_index());
}

media_muxer::error::error(const std::string& text) { message_ = "muxer : " + text; }

media_muxer::~media_muxer()
{
    // Close errors are logged and swallowed so destruction does not throw; impl_ is deleted either
    // way.
    try {
        close();
    } catch (...) {
        orv_log_record(orv_log_error, "[media_muxer::~media_muxer] close failed");
    }
    delete impl_;
}

void media_muxer::close()
{
    if (impl_)
        impl_->close();
}

void media_muxer::reset_impl(Impl* impl)
{
    // The previous implementation is deleted without being closed first.
    delete impl_;
    impl_ = impl;
}

boost::shared_ptr<media_muxer> media_muxer_creator::create(const std::string& format, const std::string& path,
                                                           std::vector<void*> codec_contexts)
{
    // Empty pieces are kept: "ffmpeg//mp4" names the container "".
    std::vector<std::string> pieces;
    boost::split(pieces, format, boost::is_any_of("/"));
    // For example, "mp4" is one piece and is rejected, while "ffmpeg/mp4/extra" uses only "mp4".
    if (pieces.size() < 2)
        BOOST_THROW_EXCEPTION(error_invalid_format());
    if (pieces[0] == "orvane" && pieces[1] == "ppm")
        return boost::make_shared<raw_file>(path);
    if (pieces[0] == "ffmpeg")
        return the_media_library().create_muxer(pieces[1], path, codec_contexts);
    BOOST_THROW_EXCEPTION(error_invalid_format());
}

boost::shared_ptr<media_muxer> media_muxer_creator::create(const std::string& format, const std::string& path)
{
    return create(format, path, {});
}

} // namespace orvane::media
