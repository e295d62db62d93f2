#pragma once
// The raw packet file: every packet's bytes appended to a plain file,
// whatever its stream. With the PPM encoder it makes a file of PPM images.

#include "orvane/media/media_muxer.h"

#include <boost/shared_ptr.hpp>

#include <cstdio>
#include <string>

namespace orvane::media {

using FILEPtr = boost::shared_ptr<FILE>;

class raw_file_impl : public media_muxer::Impl {
public:
    // Throws media_muxer::error_create_file for a null file.
    explicit raw_file_impl(FILEPtr file);

    void open() override {}
    using media_muxer::Impl::write_packet;
    // Throws errors::unexpected after close, media_muxer::error_write_packet
    // when the bytes could not be written.
    void write_packet(const media_packet_ptr& packet, int stream_index) override;
    // Throws media_muxer::error_write_trailer when buffered bytes could not be written.
    void close() override;

private:
    FILEPtr file_;
};

class raw_file : public media_muxer {
public:
    // Creates or empties the file, making missing folders.
    explicit raw_file(const char* path);
    explicit raw_file(const std::string& path);
};

} // namespace orvane::media
