#pragma once
// The update archives' extractors live in a library of their own,
// liborvane_extractors.so (library/), loaded on demand
// (orvane/on_demand_library.h) when an update is extracted: starting the
// program maps neither libarchive nor minizip. Its entry,
// kExtractorLibraryEntry, returns the table below.
#include "orvane/lzmacxx/Decoder.h"
#include "orvane/minizipcxx/Unzip.h"

#include <string>

namespace orvane {

inline constexpr const char* kExtractorLibraryFile = "liborvane_extractors.so";
inline constexpr const char* kExtractorLibraryEntry = "orvane_extractor_library";

class extractor_library {
public:
    virtual ~extractor_library() = default;
    // lzmacxx::Decoder::start
    virtual int extract_7z(lzmacxx::DecodeDelegate& delegate, const std::string& archive_path,
                           const std::string& output_folder) const = 0;
    // minizipcxx::Unzip::start
    virtual int extract_zip(minizipcxx::UnzipDelegate& delegate, const std::string& archive_path,
                            const std::string& output_folder) const = 0;
};

} // namespace orvane
