// The EXIF editor and the lossless rewrite over photos from outside: what
// the editor writes loads again; the rewrite fails cleanly or writes a file.
#include "image/image_properties.h"
#include "orvane/image/exif_edit.h"
#include "orvane/image/jpeg_rewrite.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

std::string scratchFile(const char* name)
{
    return "/tmp/framory_fuzz_" + std::to_string(::getpid()) + "_" + name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane::image;
    const std::vector<unsigned char> payload(data, data + size);
    image_properties properties;
    image_exif::parse_image_properties(payload, properties);

    ExifEdit edit;
    try {
        edit.loadJpeg(data, size);
    } catch (const std::exception&) {
        return 0;   // not a JPEG layout the editor keeps whole
    }
    edit.setArtist("Ann");
    edit.setComment("Caf\xC3\xA9 \xF0\x9F\x98\x80");
    edit.setXPKeywords("#trip");
    const std::vector<unsigned char> written = edit.writeJpeg();
    if (!written.empty()) {
        ExifEdit again;
        again.loadJpeg(written.data(), written.size());   // throws (and so fails) if the editor broke the layout
    }

    const std::string source = scratchFile("source.jpg");
    const std::string destination = scratchFile("rewritten.jpg");
    if (std::FILE* file = std::fopen(source.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        JpegRewrite().jpegRewrite(source, destination);
    }
    std::remove(source.c_str());
    std::remove(destination.c_str());
    return 0;
}
