/*
 * Encodes a packed RGB view into a libjpeg memory buffer, then copies the result into the caller's
 * vector. Every libjpeg call runs inside JpegErrorTrap::run; a false return is reported through
 * raise_libjpeg_fatal with the failing call's name. The scoped buffer owner and the shared_ptr
 * deleter release the output buffer and the compressor on every exit path.
 */
#include "image/jpeg_writer.h"

#include "image/jpeg_error_trap.h"
#include "image/jpeg_io.h"

#include <boost/shared_ptr.hpp>

#include <cstdlib>

namespace orvane::image::gil {

namespace {

// Deleter that pairs jpeg_destroy_compress with deleting the struct allocated by new.
struct CompressDestroy {
    void operator()(jpeg_compress_struct* info) const
    {
        jpeg_destroy_compress(info);
        delete info;
    }
};

} // namespace

void jpeg_writer::write_image(const boost::gil::rgb8c_view_t& view, std::vector<unsigned char>& out,
                              int quality, bool progressive)
{
    JpegErrorTrap trap;
    log_libjpeg_messages(trap);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg's memory destination keeps its current buffer in `buffer`, also
    // after a failure; it is ours to free.
    struct BufferOwner {
        unsigned char*& bytes;
        ~BufferOwner() { std::free(bytes); }
    } bufferOwner{buffer};
    boost::shared_ptr<jpeg_compress_struct> compressor(new jpeg_compress_struct(), CompressDestroy());
    jpeg_compress_struct* info = compressor.get();
    // The error manager must be in place before jpeg_create_compress, which may already report
    // errors.
    info->err = trap.manager();
    if (!trap.run([&] { jpeg_create_compress(info); }))
        raise_libjpeg_fatal(trap, "jpeg_create_compress");

    const bool started = trap.run([&] {
        jpeg_mem_dest(info, &buffer, &size);
        info->image_width = static_cast<JDIMENSION>(view.width());
        info->image_height = static_cast<JDIMENSION>(view.height());
        info->input_components = 3;
        info->in_color_space = JCS_RGB;
        // jpeg_set_defaults reads in_color_space, so the colour space is set first.
        jpeg_set_defaults(info);
        jpeg_set_quality(info, quality, TRUE);
        if (progressive)
            jpeg_simple_progression(info);
        jpeg_start_compress(info, TRUE);
    });
    if (!started)
        raise_libjpeg_fatal(trap, "jpeg_start_compress");

    // One packed scanline is reused for every row; each view row is copied into it because libjpeg
    // takes 3 contiguous bytes per pixel.
    std::vector<JSAMPLE> row(static_cast<std::size_t>(view.width()) * 3);
    auto* pixels = reinterpret_cast<boost::gil::rgb8_pixel_t*>(row.data());
    for (std::ptrdiff_t y = 0; y < view.height(); ++y) {
        std::copy(view.row_begin(y), view.row_end(y), pixels);
        JSAMPROW rowPointer = row.data();
        JDIMENSION written = 0;
        if (!trap.run([&] { written = jpeg_write_scanlines(info, &rowPointer, 1); }))
            raise_libjpeg_fatal(trap, "jpeg_write_scanlines");
        if (written != 1)
            io_error("write_image: fail to write file");
    }
    if (!trap.run([&] { jpeg_finish_compress(info); }))
        raise_libjpeg_fatal(trap, "jpeg_finish_compress");
    // size holds the number of bytes written only after jpeg_finish_compress.
    out.assign(buffer, buffer + size);
}

} // namespace orvane::image::gil
