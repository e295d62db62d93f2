#include "orvane/image/jpeg_rewrite.h"

#include "orvane/atomic_file.h"
#include "image/jpeg_error_trap.h"
#include "image/jpeg_limits.h"
#include "orvane/errors.h"
#include "orvane/orv_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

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

// libjpeg destination that collects the encoded stream in a vector. Growing
// the vector may fail; that failure goes back through libjpeg's error exit,
// since an exception must not cross libjpeg's frames.
struct VectorDestination {
    jpeg_destination_mgr pub;   // first member: libjpeg hands back this address
    std::vector<unsigned char>* bytes;
    std::size_t initialSize;

    static VectorDestination& of(j_compress_ptr info) { return *reinterpret_cast<VectorDestination*>(info->dest); }

    // Makes room for `size` bytes of which the first `used` are written.
    static bool grow(j_compress_ptr info, std::size_t used, std::size_t size)
    {
        VectorDestination& self = of(info);
        try {
            self.bytes->resize(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        self.pub.next_output_byte = self.bytes->data() + used;
        self.pub.free_in_buffer = size - used;
        return true;
    }

    // The rewritten stream is about as long as the source: starting there
    // spares the doublings, each of which held the old and the new buffer.
    static void init(j_compress_ptr info)
    {
        if (!grow(info, 0, of(info).initialSize))
            ERREXIT1(info, JERR_OUT_OF_MEMORY, 0);
    }

    // libjpeg calls this with the whole buffer full; its public position
    // fields may be stale at that point.
    static boolean empty(j_compress_ptr info)
    {
        const std::size_t full = of(info).bytes->size();
        if (!grow(info, full, 2 * full))
            ERREXIT1(info, JERR_OUT_OF_MEMORY, 1);
        return TRUE;
    }

    static void term(j_compress_ptr info)
    {
        VectorDestination& self = of(info);
        self.bytes->resize(self.bytes->size() - self.pub.free_in_buffer);
    }

    VectorDestination(std::vector<unsigned char>& out, std::size_t sourceSize)
        : pub{}, bytes(&out), initialSize(sourceSize + sourceSize / 16 + 16 * 1024)
    {
        pub.init_destination = &init;
        pub.empty_output_buffer = &empty;
        pub.term_destination = &term;
    }
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// libjpeg steps over a cut-off file with a warning and fills the missing part
// with grey; rewriting that would pass the damage off as a whole photo. The
// decompressor's client_data points at the flag this sets.
void noteTruncation(j_common_ptr info, int level)
{
    if (level < 0 && jpeg_data_ended(info) && info->client_data)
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
void encodeRewritten(const std::string& source, std::vector<unsigned char>& out)
{
    const std::unique_ptr<std::FILE, FileClose> file(std::fopen(source.c_str(), "rb"));
    if (!file)
        throw std::runtime_error("Invalid file");

    JpegErrorTrap trap;
    trap.manager()->emit_message = &noteTruncation;
    const std::uint64_t available = bytes_left(file.get());
    // Bytes after the image (or a size not known) must not cost memory up front.
    constexpr std::uint64_t largestHint = 16 * 1024 * 1024;
    VectorDestination destination(out, static_cast<std::size_t>(std::min(available, largestHint)));
    Decompressor decompressor;
    Compressor compressor;
    bool truncated = false;
    bool implausible = false;
    const char* volatile call = "jpeg_create_decompress";
    j_decompress_ptr src = &decompressor.info;
    j_compress_ptr dst = &compressor.info;
    src->err = trap.manager();
    dst->err = trap.manager();
    src->client_data = &truncated;

    const bool done = trap.run([&] {
        jpeg_create_decompress(src);
        limit_jpeg_memory(src);
        call = "jpeg_create_compress";
        jpeg_create_compress(dst);
        jpeg_stdio_src(src, file.get());
        saveMarkers(src);
        call = "jpeg_read_header";
        jpeg_read_header(src, TRUE);
        if (!jpeg_frame_plausible(src, available)) {
            implausible = true;
            return;
        }
        call = "jpeg_read_coefficients";
        jvirt_barray_ptr* coefficients = jpeg_read_coefficients(src);
        jpeg_copy_critical_parameters(src, dst);
        dst->dest = &destination.pub;
        call = "jpeg_write_coefficients";
        jpeg_write_coefficients(dst, coefficients);
        copyMarkers(src, dst);
        call = "jpeg_finish_compress";
        jpeg_finish_compress(dst);
        jpeg_finish_decompress(src);
    });
    if (!done)
        trap.raise(call);
    if (implausible)
        BOOST_THROW_EXCEPTION(errors::failure("The picture is too large or its data is missing")
                              << boost::errinfo_api_function("jpeg_read_header"));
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
            std::vector<unsigned char> encoded;
            encodeRewritten(source, encoded);
            if (writeFileAtomically(destination, encoded.data(), encoded.size()))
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
