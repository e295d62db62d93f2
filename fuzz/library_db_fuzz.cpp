// Opens arbitrary bytes as a library database file (the quick check, the
// version check, the migrations of older files) and loads it, then offers
// them as the backup of a lost database (the backup's check and restore):
// every failure must be a clean exception.
#include "instagram2/database_rescue.h"
#include "orvane/encoding.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/subscriptions.h"

#include <boost/filesystem.hpp>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const boost::filesystem::path dir = [] {
        auto path = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("library-db-fuzz-%%%%%%%%");
        boost::filesystem::create_directories(path);
        return path;
    }();
    const std::string file = (dir / "library.sqlite").string();
    const std::string restored = (dir / "restored.sqlite").string();
    for (const std::string& path : {file, restored})
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            boost::filesystem::remove(path + suffix);
    for (boost::filesystem::directory_iterator entry(dir), end; entry != end; ++entry)
        if (entry->path().filename().string().find(".damaged-") != std::string::npos)
            boost::filesystem::remove(entry->path());
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        auto db = orvane::instagram2::DataBase::create(orvane::utf8_to_wstring(file));
        db->load(nullptr);
        db->shutdown();
    } catch (const std::exception&) {
    }
    try {
        orvane::instagram2::openLibraryDatabase(restored, file).database->shutdown();
    } catch (const std::exception&) {
    }
    return 0;
}
