/*
 * The raw packet muxer. Packets of any stream are appended byte for byte with fwrite, and close
 * flushes the file and then drops the handle. A null handle marks the muxer as closed.
 */
#include "media/ORVRAWFile.h"

#include "orvane/file_utils.h"

#include <cerrno>

namespace orvane::media {

raw_file_impl::raw_file_impl(FILEPtr file) : file_(std::move(file))
{
    // orv_fopen hands out a handle holding null when the open failed.
    if (!file_)
        BOOST_THROW_EXCEPTION(media_muxer::error_create_file());
}

void raw_file_impl::write_packet(const media_packet_ptr& packet, int)
{
    if (!file_)
        BOOST_THROW_EXCEPTION(errors::unexpected());
    // Null and empty packets are skipped without error.
    if (!packet || packet->get_size() <= 0)
        return;
    const size_t size = static_cast<size_t>(packet->get_size());
    if (std::fwrite(packet->get_data(), size, 1, file_.get()) != 1)
        BOOST_THROW_EXCEPTION(media_muxer::error_write_packet()
                              << boost::errinfo_errno(errno) << boost::errinfo_api_function("fwrite"));
}

void raw_file_impl::close()
{
    if (!file_)
        return;
    // Moving the handle out first marks the muxer closed even when the flush throws, so a second
    // close returns at once.
    const FILEPtr file = std::move(file_);
    if (std::fflush(file.get()) != 0)
        BOOST_THROW_EXCEPTION(media_muxer::error_write_trailer()
                              << boost::errinfo_errno(errno) << boost::errinfo_api_function("fflush"));
}

raw_file::raw_file(const char* path) : raw_file(std::string(path)) {}

// The file is opened in binary mode, so packet bytes are written unchanged.
raw_file::raw_file(const std::string& path) : media_muxer(new raw_file_impl(orv_fopen(path, "wb"))) {}

} // namespace orvane::media
