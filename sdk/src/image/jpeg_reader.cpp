#include "image/jpeg_reader.h"

#include "image/jpeg_limits.h"

#include "orvane/errors.h"
#include "orvane/orv_log.h"

#include <boost/gil/image_view_factory.hpp>

#include <algorithm>
#include <cstdio>

namespace orvane::image::gil {

namespace gil = boost::gil;

namespace {

struct DecompressDestroy {
    void operator()(jpeg_decompress_struct* info) const
    {
        jpeg_destroy_decompress(info);
        delete info;
    }
};

// Segments that may hold EXIF: APP1, APP3…APP12, APP15. APP0 (JFIF),
// APP2 (ICC), APP13 and APP14 (Adobe) keep libjpeg's own handling.
constexpr int hookedMarkers[] = {0xE1, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8,
                                 0xE9, 0xEA, 0xEB, 0xEC, 0xEF};

// libjpeg steps over data that ends early with a warning and decodes grey
// padding for the missing rows. A photo cut near its end still shows; one
// whose data ends before half of its first scan fails, so a few bytes that
// declare a large frame cannot buy a long decode of padding.
void stopAtEarlyEnd(j_common_ptr common, int level)
{
    if (level < 0 && common->is_decompressor && jpeg_data_ended(common)) {
        const auto info = reinterpret_cast<j_decompress_ptr>(common);
        if (info->input_scan_number <= 1 && info->input_iMCU_row < info->total_iMCU_rows / 2)
            (*common->err->error_exit)(common);
    }
    jpeg_error_mgr standard;
    (*jpeg_std_error(&standard)->emit_message)(common, level);
}

bool swapsSides(image_properties::orientation::type orientation)
{
    return orientation >= 5 && orientation <= 8;
}

} // namespace

jpeg_reader::jpeg_reader(const unsigned char* data, std::size_t size) : available_(size)
{
    create_decompressor();
    if (!trap_.run([&] { jpeg_mem_src(decompressor_.get(), data, static_cast<unsigned long>(size)); }))
        raise_libjpeg_fatal(trap_, "jpeg_mem_src");
    postConstruct();
}

jpeg_reader::jpeg_reader(boost::shared_ptr<FILE> file) : file_(std::move(file)), available_(bytes_left(file_.get()))
{
    create_decompressor();
    if (!trap_.run([&] { jpeg_stdio_src(decompressor_.get(), file_.get()); }))
        raise_libjpeg_fatal(trap_, "jpeg_stdio_src");
    postConstruct();
}

void jpeg_reader::create_decompressor()
{
    orv_log_record(orv_log_trace, "[jpeg_reader::jpeg_reader]");
    log_libjpeg_messages(trap_);
    trap_.manager()->emit_message = &stopAtEarlyEnd;
    app_payload_.reserve(0xFFFF);   // the hook then never allocates inside libjpeg
    decompressor_.reset(new jpeg_decompress_struct(), DecompressDestroy());
    jpeg_decompress_struct* info = decompressor_.get();
    info->err = trap_.manager();
    info->client_data = this;
    if (!trap_.run([&] { jpeg_create_decompress(info); }))
        raise_libjpeg_fatal(trap_, "jpeg_create_decompress");
    limit_jpeg_memory(info);
}

void jpeg_reader::postConstruct()
{
    jpeg_decompress_struct* info = decompressor_.get();
    int header = 0;
    const bool finished = trap_.run([&] {
        for (int marker : hookedMarkers)
            jpeg_set_marker_processor(info, marker, &jpeg_reader::jpeg_read_app_static);
        header = jpeg_read_header(info, TRUE);
    });
    if (!finished)
        raise_libjpeg_fatal(trap_, "jpeg_read_header");
    if (hook_fault_)
        BOOST_THROW_EXCEPTION(errors::unexpected() << boost::errinfo_api_function("jpeg_read_header"));
    if (header != JPEG_HEADER_OK) {
        orv_log_record(orv_log_warning, "[jpeg_reader] : invalid jpeg image (header not found)");
        BOOST_THROW_EXCEPTION(errors::error() << boost::errinfo_api_function("jpeg_read_header"));
    }
    if (!jpeg_frame_plausible(info, available_)) {
        orv_log_record(orv_log_warning, "[jpeg_reader] : the frame declares a size above the limit or beyond the file");
        BOOST_THROW_EXCEPTION(errors::failure("[jpeg_reader] : the picture is too large or its data is missing")
                              << boost::errinfo_api_function("jpeg_read_header"));
    }
    orv_log_record(orv_log_trace, "[jpeg_reader] : jpeg header found");
    if (!trap_.run([&] { jpeg_calc_output_dimensions(info); }))
        raise_libjpeg_fatal(trap_, "jpeg_calc_output_dimensions");
}

boolean jpeg_reader::jpeg_read_app_static(j_decompress_ptr info)
{
    if (!info || !info->client_data)
        return FALSE;
    return static_cast<jpeg_reader*>(info->client_data)->jpeg_read_app(info) ? TRUE : FALSE;
}

// Runs inside libjpeg: a fatal error jumps out of here, so nothing in this
// frame may need a destructor, and no C++ exception may leave it.
int jpeg_reader::jpeg_read_app(j_decompress_ptr info)
{
    if (!info->src) {
        hook_fault_ = true;   // thrown as errors::unexpected once libjpeg has returned
        return FALSE;         // suspends jpeg_read_header
    }
    const int high = get_character_static(info);
    const int length = (high << 8) | get_character_static(info);
    if (length <= 2)
        return TRUE;
    app_payload_.resize(static_cast<std::size_t>(length - 2));
    for (unsigned char& byte : app_payload_)
        byte = static_cast<unsigned char>(get_character_static(info));
    try {
        image_exif::parse_image_properties(app_payload_, properties_);
    } catch (...) {
        // A block that cannot be parsed changes nothing.
    }
    return TRUE;
}

int jpeg_reader::get_character_static(j_decompress_ptr info)
{
    jpeg_source_mgr* source = info->src;
    if (source->bytes_in_buffer == 0)
        (*source->fill_input_buffer)(info);   // our sources never suspend; at the end they supply an EOI
    --source->bytes_in_buffer;
    return GETJOCTET(*source->next_input_byte++);
}

void jpeg_reader::set_scale_factor(unsigned numerator, unsigned denominator)
{
    jpeg_decompress_struct* info = decompressor_.get();
    info->scale_num = numerator;
    info->scale_denom = denominator;
    if (!trap_.run([&] { jpeg_calc_output_dimensions(info); }))
        raise_libjpeg_fatal(trap_, "jpeg_calc_output_dimensions");
}

jpeg_reader::dimensions jpeg_reader::get_original_dimensions() const
{
    return {decompressor_->image_width, decompressor_->image_height};
}

jpeg_reader::dimensions jpeg_reader::get_dimensions() const
{
    return {decompressor_->output_width, decompressor_->output_height};
}

jpeg_reader::dimensions jpeg_reader::get_dimensions(image_properties::orientation::type orientation) const
{
    if (orientation == image_properties::orientation::stored)
        orientation = properties_.exif_orientation;
    const dimensions size = get_dimensions();
    return swapsSides(orientation) ? dimensions{size.second, size.first} : size;
}

jpeg_reader::dimensions jpeg_reader::get_dimensions_corrected() const
{
    return get_dimensions(image_properties::orientation::stored);
}

// The view is laid out so that stored pixel (x, y) of a W × H stream lands
// where the orientation displays it; the image itself is W × H or H × W.
void jpeg_reader::read_image(gil::rgb8_image_t& img, image_properties::orientation::type orientation)
{
    if (orientation == image_properties::orientation::stored)
        orientation = properties_.exif_orientation;
    const dimensions size = get_dimensions(orientation);
    img.recreate(size.first, size.second);
    read_view(gil::view(img), orientation);
}

void jpeg_reader::read_view(const gil::rgb8_view_t& v, image_properties::orientation::type orientation)
{
    if (orientation == image_properties::orientation::stored)
        orientation = properties_.exif_orientation;
    switch (orientation) {
    case 2: apply(gil::flipped_left_right_view(v)); break;                        // (W-1-x, y)
    case 3: apply(gil::rotated180_view(v)); break;                                 // (W-1-x, H-1-y)
    case 4: apply(gil::flipped_up_down_view(v)); break;                            // (x, H-1-y)
    case 5: apply(gil::transposed_view(v)); break;                                 // (y, x)
    case 6: apply(gil::rotated90ccw_view(v)); break;                               // (H-1-y, x)
    case 7: apply(gil::flipped_left_right_view(gil::rotated90ccw_view(v))); break; // (H-1-y, W-1-x)
    case 8: apply(gil::rotated90cw_view(v)); break;                                // (y, W-1-x)
    default: apply(v); break;
    }
}

void jpeg_reader::start_decompress(std::ptrdiff_t width, std::ptrdiff_t height)
{
    jpeg_decompress_struct* info = decompressor_.get();
    // libjpeg expands grayscale to RGB itself.
    if (info->jpeg_color_space == JCS_GRAYSCALE)
        info->out_color_space = JCS_RGB;
    if (!trap_.run([&] { jpeg_start_decompress(info); }))
        raise_libjpeg_fatal(trap_, "jpeg_start_decompress");
    if (info->data_precision != 8)
        io_error("[jpeg_reader::apply] : this image file is not supported");
    if (info->out_color_space == JCS_CMYK || info->out_color_space == JCS_YCCK)
        io_error("[jpeg_reader::apply] : CMYK and YCCK JPEG images are not supported");
    if (info->out_color_space != JCS_RGB)
        io_error("[jpeg_reader::apply] : input view type does not match the image file");
    if (static_cast<std::ptrdiff_t>(info->output_width) != width
        || static_cast<std::ptrdiff_t>(info->output_height) != height)
        io_error("[jpeg_reader::apply] : input view dimensions do not match the image file");
}

void jpeg_reader::read_row()
{
    jpeg_decompress_struct* info = decompressor_.get();
    JSAMPROW row = rgb_row_.data();
    JDIMENSION lines = 0;
    if (!trap_.run([&] { lines = jpeg_read_scanlines(info, &row, 1); }))
        raise_libjpeg_fatal(trap_, "jpeg_read_scanlines");
    if (lines != 1)
        io_error("[jpeg_reader::apply] : fail to read JPEG file");
}

void jpeg_reader::read_rows(const gil::rgb8_view_t& view)
{
    jpeg_decompress_struct* info = decompressor_.get();
    constexpr std::ptrdiff_t batch = 16;   // an MCU row of the largest sampling
    JSAMPROW rows[batch];
    for (std::ptrdiff_t y = 0; y < view.height();) {
        const std::ptrdiff_t count = std::min(batch, view.height() - y);
        for (std::ptrdiff_t i = 0; i < count; ++i)
            rows[i] = reinterpret_cast<JSAMPROW>(&*view.row_begin(y + i));
        JDIMENSION lines = 0;
        if (!trap_.run([&] { lines = jpeg_read_scanlines(info, rows, static_cast<JDIMENSION>(count)); }))
            raise_libjpeg_fatal(trap_, "jpeg_read_scanlines");
        if (lines == 0)
            io_error("[jpeg_reader::apply] : fail to read JPEG file");
        y += static_cast<std::ptrdiff_t>(lines);
    }
}

void jpeg_reader::finish_decompress(std::chrono::steady_clock::duration wall, std::clock_t cpu)
{
    if (!trap_.run([&] { jpeg_finish_decompress(decompressor_.get()); }))
        raise_libjpeg_fatal(trap_, "jpeg_finish_decompress");
    if (orv_log_trace.empty())
        return;
    char text[96];
    std::snprintf(text, sizeof text, " %.6fs wall, %.6fs CPU", std::chrono::duration<double>(wall).count(),
                  static_cast<double>(cpu) / CLOCKS_PER_SEC);
    orv_log_record(orv_log_trace, "[jpeg_reader::apply] time", text);
}

} // namespace orvane::image::gil
