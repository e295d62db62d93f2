#include "orvane/image/jpeg_rewrite.h"

#include "atomic_file.h"
#include "image/jpeg_error_trap.h"
#include "orvane/errors.h"
#include "orvane/orv_log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jerror.h>
#include <jpeglib.h>

namespace orvane::image {

namespace {

// Owners of the zeroed libjpeg objects: destroying one that was never created
// is harmless. The compressor goes first: it reads the decompressor's
// coefficient arrays.
struct Decompressor {
    jpeg_decompress_struct info{};
    ~Decompressor() { jpeg_destroy_decompress(&info); }
};

struct Compressor {
    jpeg_compress_struct info{};
    ~Compressor() { jpeg_destroy_compress(&info); }
};

// The encoded stream, malloc'ed and grown by libjpeg's memory destination.
struct EncodedJpeg {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    EncodedJpeg() = default;
    EncodedJpeg(const EncodedJpeg&) = delete;
    EncodedJpeg& operator=(const EncodedJpeg&) = delete;
    ~EncodedJpeg() { std::free(data); }
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libjpeg steps over a cut-off file with a warning and fills the missing part
// with grey; rewriting that would pass the damage off as a whole photo. The
// decompressor's client_data points at the flag this sets.
void noteTruncation(j_common_ptr info, int level)
{
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF && info->client_data)
        *static_cast<bool*>(info->client_data) = true;
}

void saveMarkers(j_decompress_ptr source)
{
    jpeg_save_markers(source, JPEG_COM, 0xFFFF);
    for (int app = 0; app < 16; ++app)
        jpeg_save_markers(source, JPEG_APP0 + app, 0xFFFF);
}

bool startsWith(const jpeg_marker_struct& marker, const char* tag, unsigned int length)
{
    return marker.data_length >= length && std::memcmp(marker.data, tag, length) == 0;
}

// Writes the source's saved segments in their order, except a JFIF APP0 or an
// Adobe APP14 that the encoder has written itself.
void copyMarkers(j_decompress_ptr source, j_compress_ptr destination)
{
    for (jpeg_saved_marker_ptr marker = source->marker_list; marker; marker = marker->next) {
        if (destination->write_JFIF_header && marker->marker == JPEG_APP0 && startsWith(*marker, "JFIF", 5))
            continue;
        if (destination->write_Adobe_marker && marker->marker == JPEG_APP0 + 14 && startsWith(*marker, "Adobe", 5))
            continue;
        jpeg_write_marker(destination, marker->marker, marker->data, marker->data_length);
    }
}

// The rewritten stream of `source`, built in memory so that the source may be
// the destination.
void encodeRewritten(const std::string& source, EncodedJpeg& out)
{
    const std::unique_ptr<std::FILE, FileClose> file(std::fopen(source.c_str(), "rb"));
    if (!file)
        throw std::runtime_error("Invalid file");

    JpegErrorTrap trap;
    trap.manager()->emit_message = &noteTruncation;
    Decompressor decompressor;
    Compressor compressor;
    bool truncated = false;
    const char* volatile call = "jpeg_create_decompress";
    j_decompress_ptr src = &decompressor.info;
    j_compress_ptr dst = &compressor.info;
    src->err = trap.manager();
    dst->err = trap.manager();
    src->client_data = &truncated;

    const bool done = trap.run([&] {
        jpeg_create_decompress(src);
        call = "jpeg_create_compress";
        jpeg_create_compress(dst);
        jpeg_stdio_src(src, file.get());
        saveMarkers(src);
        call = "jpeg_read_header";
        jpeg_read_header(src, TRUE);
        call = "jpeg_read_coefficients";
        jvirt_barray_ptr* coefficients = jpeg_read_coefficients(src);
        jpeg_copy_critical_parameters(src, dst);
        jpeg_mem_dest(dst, &out.data, &out.size);
        call = "jpeg_write_coefficients";
        jpeg_write_coefficients(dst, coefficients);
        copyMarkers(src, dst);
        call = "jpeg_finish_compress";
        jpeg_finish_compress(dst);
        jpeg_finish_decompress(src);
    });
    if (!done)
        trap.raise(call);
    if (truncated)
        BOOST_THROW_EXCEPTION(errors::failure("Premature end of JPEG file")
                              << boost::errinfo_api_function("jpeg_read_coefficients"));
}

} // namespace

class JpegRewrite::Impl {
public:
    bool jpegRewrite(const std::string& source, const std::string& destination)
    {
        try {
            EncodedJpeg encoded;
            encodeRewritten(source, encoded);
            if (writeFileAtomically(destination, encoded.data, encoded.size))
                return true;
            orv_log_record(orv_log_warning, "[JpegRewrite] ", "can't write ", destination);
        } catch (const std::exception& e) {
            orv_log_record(orv_log_warning, "[JpegRewrite] ", "can't rewrite ", source, ": ", e.what());
        } catch (...) {
            orv_log_record(orv_log_warning, "[JpegRewrite] ", "can't rewrite ", source);
        }
        return false;
    }
};

JpegRewrite::JpegRewrite() : impl_(std::make_unique<Impl>()) {}

JpegRewrite::~JpegRewrite() = default;

bool JpegRewrite::jpegRewrite(const std::string& source, const std::string& destination)
{
    return impl_->jpegRewrite(source, destination);
}

} // namespace orvane::image
