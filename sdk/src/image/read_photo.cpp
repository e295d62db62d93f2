/*
 * Decodes a JPEG described by a photo_desc, from its path or its in-memory bytes, into an RGB
 * image of a requested size. read_photo forwards to an Impl that holds the description and a
 * jpeg_reader. Each read re-creates the reader and picks a DCT scale from 1/1 to 1/8, so the
 * decoder does most of the reduction. It then decodes into a pixel_buffer, optionally smooths, and
 * resamples with the description's rotation. close discards the Impl, after which every other
 * member throws, and scale_image chains a read with jpeg_writer to put a re-encoded JPEG into
 * another description.
 */
#include "orvane/image/read_photo.h"

#include "image/jpeg_reader.h"
#include "image/jpeg_writer.h"
#include "image/pixel_buffer.h"
#include "image/resampling.h"
#include "image/smoothing.h"

#include "orvane/errors.h"
#include "orvane/file_utils.h"
#include "orvane/orv_log.h"

#include <boost/gil/image_view_factory.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace orvane::image::gil {

namespace gil = boost::gil;
using rotate = image_transform::rotate;

namespace {

// Target size over the measured side of a photo of width × height.
double scaleFor(std::int64_t width, std::int64_t height, std::uint64_t size, read_photo::load_mode_t mode)
{
    // Mode 0 measures the longer side, and mode 2 does too but never enlarges; any other mode
    // measures the height. E.g. 4000×3000 to 1000: mode 0 gives 0.25, mode 1 gives 1000/3000 ≈
    // 0.333, and 800×600 in mode 2 gives 1.
    const double target = static_cast<double>(size);
    if (mode == 2 && width <= target && height <= target)
        return 1.0;
    const bool longerSide = mode == 0 || mode == 2;
    return target / static_cast<double>(longerSide ? std::max(width, height) : height);
}

// The largest power of two not above 1/ratio, at most 8: the photo is never
// decoded smaller than the target on its measured side.
unsigned dctDenominator(double ratio)
{
    // E.g. a ratio of 0.3 gives a reduction of 3.33, a whole of 3 and a denominator of 2; 0.25
    // gives 4; a ratio of 1 or more gives 1. A zero size makes the reduction infinite and gives 8.
    const double reduction = 1.0 / ratio;
    if (!(reduction < 8.0))   // also an infinite or undefined reduction
        return 8;
    const auto whole = static_cast<unsigned>(reduction);
    unsigned denominator = 1;
    while (denominator * 2 <= whole)
        denominator *= 2;
    return denominator;
}

boost::shared_ptr<FILE> openForReading(const std::string& path)
{
    // Cleared so that the errno attached to the exception comes from orv_fopen and is not left
    // over from an earlier call.
    errno = 0;
    boost::shared_ptr<FILE> file = orv_fopen(path, "rb");
    if (!file || !file.get())
        BOOST_THROW_EXCEPTION(errors::failure("read_photo: cannot open " + path)
                              << boost::errinfo_errno(errno) << boost::errinfo_file_name(path)
                              << boost::errinfo_api_function("orv_fopen"));
    return file;
}

} // namespace

class read_photo::Impl {
public:
    // A fresh reader for every read, so no DCT scale carries over. The old
    // one goes first: it may read bytes that the description no longer holds.
    void load()
    {
        reader.reset();
        const std::string path = desc.get_url();
        const photo_desc::buffer_ptr bytes = desc.getBuffer();
        // A path wins over in-memory bytes; with neither, the read fails.
        if (!path.empty())
            reader = boost::make_shared<jpeg_reader>(openForReading(path));
        else if (bytes && !bytes->empty())
            reader = boost::make_shared<jpeg_reader>(bytes->data(), bytes->size());
        else
            BOOST_THROW_EXCEPTION(errors::failure("read_photo: the photo has neither a path nor bytes"));
    }

    jpeg_reader::dimensions displayed() const
    {
        if (!reader)
            BOOST_THROW_EXCEPTION(errors::failure("read_photo: no photo is open"));
        // With orientation correction, the sides are those after the stored orientation is
        // applied.
        return desc.get_transform().correct_orientation ? reader->get_dimensions_corrected()
                                                        : reader->get_dimensions();
    }

    void read(gil::rgb8_image_t& img, std::uint64_t size, double antialias, load_mode_t mode);

    boost::shared_ptr<jpeg_reader> reader;
    photo_desc desc;
};

void read_photo::Impl::read(gil::rgb8_image_t& img, std::uint64_t size, double antialias, load_mode_t mode)
{
    load();
    const jpeg_reader::dimensions full = displayed();
    // Chosen from the displayed size, before anything is decoded.
    const unsigned denominator = dctDenominator(scaleFor(full.first, full.second, size, mode));
    reader->set_scale_factor(1, denominator);

    // The decoder writes every pixel: scratch memory, not a constructed image.
    const auto orientation = desc.get_transform().correct_orientation ? image_properties::orientation::stored
                                                                      : image_properties::orientation::unknown;
    // The size at the chosen scale, which the buffer and view below must match; 3 bytes per pixel
    // with no row padding.
    const jpeg_reader::dimensions decodedSize = reader->get_dimensions(orientation);
    const std::size_t rowBytes = static_cast<std::size_t>(decodedSize.first) * 3;
    const pixel_buffer pixels(rowBytes * static_cast<std::size_t>(decodedSize.second));
    const gil::rgb8_view_t decoded = gil::interleaved_view(
        decodedSize.first, decodedSize.second, reinterpret_cast<gil::rgb8_pixel_t*>(pixels.data()), rowBytes);
    reader->read_view(decoded, orientation);

    // Recomputed from the decoded size, so only the rest of the reduction is left to resample.
    // E.g. 4000×3000 to 900 in mode 0: a denominator of 4 decodes 1000×750, so scale is 0.9 and
    // the smoothing width is (1/0.9 − 1)·0.5·antialias ≈ 0.056·antialias.
    const double scale = scaleFor(decoded.width(), decoded.height(), size, mode);
    orv_log_record(orv_log_trace, "scale factor : ", denominator, "\ttarget scale : ", scale);
    // There is no smoothing when enlarging, when keeping the size, or when antialias is zero.
    if (antialias > 0 && scale > 0 && scale < 1) {
        // Only the rest of the reduction after the DCT step is smoothed. The
        // border is extended with its edge pixel: zeros would darken it.
        const kernel_1d kernel = gaussian_kernel((1 / scale - 1) * 0.5 * antialias);
        smooth_in_place(decoded, kernel);
    }
    resample(decoded, scale, desc.get_transform().rotation, img);
}

read_photo::read_photo() : impl_(new Impl) {}

read_photo::~read_photo() = default;

// After close the pointer is null, so every later call throws, open included.
read_photo::Impl& read_photo::impl() const
{
    if (!impl_)
        throw std::runtime_error("read_photo: invalid impl");
    return *impl_;
}

void read_photo::open(const photo_desc& desc)
{
    Impl& state = impl();
    state.desc = desc;
    state.load();
}

void read_photo::close()
{
    impl_.reset();
}

void read_photo::read_image(gil::rgb8_image_t& img)
{
    // In mode 0 the target is the larger displayed side, so the scale is 1 and the photo is read
    // at full size. width and height ask the current reader, and read then loads a fresh one.
    impl().read(img, static_cast<std::uint64_t>(std::max(width(), height())), 0.0, 0);
}

void read_photo::read_image(gil::rgb8_image_t& img, std::uint64_t size, load_mode_t mode)
{
    impl().read(img, size, 0.0, mode);
}

void read_photo::read_image(gil::rgb8_image_t& img, std::uint64_t size, double antialias, load_mode_t mode)
{
    impl().read(img, size, antialias, mode);
}

std::int64_t read_photo::width() const
{
    const Impl& state = impl();
    const jpeg_reader::dimensions size = state.displayed();
    // When the rotation swaps sides, the displayed height becomes the width.
    return rotate::is_swap_sides(state.desc.get_transform().rotation) ? size.second : size.first;
}

std::int64_t read_photo::height() const
{
    const Impl& state = impl();
    const jpeg_reader::dimensions size = state.displayed();
    return rotate::is_swap_sides(state.desc.get_transform().rotation) ? size.first : size.second;
}

void read_photo::scale_image(const photo_desc& source, photo_desc& destination, std::uint64_t size,
                             double antialias, int quality, load_mode_t mode,
                             const std::map<std::string, std::string>& settings)
{
    gil::rgb8_image_t img;
    {
        // Scoped so that the source reader and its file are released before encoding.
        read_photo reader;
        reader.open(source);
        reader.read_image(img, size, antialias, mode);
        reader.close();
    }
    // Progressive only when the setting is exactly "1"; any other value, or no setting, gives
    // baseline.
    const auto progressive = settings.find("progressive");
    auto bytes = boost::make_shared<std::vector<unsigned char>>();
    jpeg_writer().write_image(gil::const_view(img), *bytes, quality,
                              progressive != settings.end() && progressive->second == "1");
    // The destination gets the new bytes; its url is not touched here.
    destination.setBuffer(bytes);
}

} // namespace orvane::image::gil
