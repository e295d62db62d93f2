// The advertisement catalogue reader over any document: it refuses what is
// too large, too deep or not XML, and draws from whatever it kept.
#include "advertisement/provider_impl.h"

#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The reader names the region and language on standard output once per document.
    static const bool quiet = [] {
        std::cout.setstate(std::ios::failbit);
        return true;
    }();
    (void)quiet;
    const std::string document(reinterpret_cast<const char*>(data), size);
    try {
        orvane::advertisement::provider::Impl catalogue(document, "slideshow", "linux-64", "2.0.1.1055", "us", "en", 1);
        for (const char* context : {"main", "", "other"})
            catalogue.advertise(context);
    } catch (const std::exception&) {
    }
    return 0;
}
