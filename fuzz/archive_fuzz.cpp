// The archive loaders of photo descriptions and transforms (stored in
// slideshow files and slide properties): any text fails cleanly or loads.
#include "orvane/base64.h"
#include "orvane/image/photo_desc.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace orvane::image;
    // The stored form is Base64; encoding the input reaches the XML reader
    // with every byte the fuzzer chooses.
    const std::string raw(reinterpret_cast<const char*>(data), size);
    const std::string encoded = orvane::utils::base64_encode(data, static_cast<unsigned>(size));
    for (const std::string* text : {&raw, &encoded}) {
        image_transform transform;
        if (deserialize_impl(*text, transform)) {
            image_transform again;
            if (!deserialize_impl(serialize_impl(transform), again))
                __builtin_trap();   // what loads must save and load again
        }
        photo_desc desc;
        if (deserialize_impl(*text, desc)) {
            photo_desc again;
            if (!deserialize_impl(serialize_impl(desc), again) || again.get_url() != desc.get_url())
                __builtin_trap();
        }
    }
    return 0;
}
