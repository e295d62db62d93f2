// The update archives' extractors: any bytes, read as a 7z and as a zip
// archive, fail cleanly or extract, and nothing lands beside the output
// folder.
#include "orvane/lzmacxx/Decoder.h"
#include "orvane/minizipcxx/Unzip.h"

#include <boost/filesystem.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace fs = boost::filesystem;

namespace {

class Quiet : public orvane::lzmacxx::DecodeDelegate, public orvane::minizipcxx::UnzipDelegate {
public:
    void decodeProgress(double) override {}
    bool decodeCheckInterrupt() override { return false; }
    void decodeErrorMessage(const std::string&) override {}
    void unzipProgress(double) override {}
    bool unzipCheckInterrupt() override { return false; }
    void unzipErrorMessage(const std::string&) override {}
};

// A private folder holding only "input" and "box/out"; "box" shows whether
// an entry climbed out of "out".
const fs::path& workFolder()
{
    static const fs::path folder = [] {
        const fs::path made = fs::temp_directory_path() / fs::unique_path("framory-extract-fuzz-%%%%%%%%");
        fs::create_directories(made / "box");
        return made;
    }();
    return folder;
}

void requireOnlyOutput(const fs::path& box)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(box))
        if (entry.path().filename() != "out")
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fs::path& work = workFolder();
    const std::string input = (work / "input").string();
    std::ofstream(input, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                     static_cast<std::streamsize>(size));
    const fs::path box = work / "box";
    const std::string output = (box / "out").string();
    Quiet quiet;
    for (bool sevenZip : {true, false}) {
        fs::remove_all(output);
        fs::create_directories(output);
        if (sevenZip)
            orvane::lzmacxx::Decoder::start(quiet, input, output);
        else
            orvane::minizipcxx::Unzip::start(quiet, input, output);
        requireOnlyOutput(box);
    }
    fs::remove_all(output);
    return 0;
}
