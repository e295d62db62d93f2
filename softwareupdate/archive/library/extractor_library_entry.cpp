// The one entry point of liborvane_extractors.so: the two extractors.
#include "orvane/extractor_library.h"

namespace orvane {
namespace {

class archive_extractors final : public extractor_library {
public:
    int extract_7z(lzmacxx::DecodeDelegate& delegate, const std::string& archive_path,
                   const std::string& output_folder) const override
    {
        return lzmacxx::Decoder::start(delegate, archive_path, output_folder);
    }

    int extract_zip(minizipcxx::UnzipDelegate& delegate, const std::string& archive_path,
                    const std::string& output_folder) const override
    {
        return minizipcxx::Unzip::start(delegate, archive_path, output_folder);
    }
};

} // namespace
} // namespace orvane

extern "C" __attribute__((visibility("default"))) const void* orvane_extractor_library()
{
    static const orvane::archive_extractors table;
    // The loader casts back to the table's own type.
    return static_cast<const orvane::extractor_library*>(&table);
}
