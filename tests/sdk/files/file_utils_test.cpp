/*
 * Tests the file helpers. orv_fopen creates missing parent folders before opening and returns an
 * owning handle that tests false on failure, and readWholeFile and writeFile work on a FILE
 * handle. A log capture checks that a failed folder creation and a read error each leave one log
 * record, while a plain failed open logs nothing.
 */
#include "orvane/encoding.h"
#include "orvane/file_utils.h"
#include "support/temp_dir.h"
#include "support/log_capture.h"

#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>

namespace fs = boost::filesystem;

TEST(OrvFopen, CreatesMissingFoldersOnTheWay)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("new1/new2/f.txt");
    // Both missing folders are made before the file opens.
    auto file = orvane::orv_fopen(path, "wb");
    ASSERT_TRUE(file);
    EXPECT_TRUE(fs::is_directory(dir.file("new1/new2")));
    EXPECT_TRUE(fs::is_regular_file(path));

    // Wide paths are UTF-8 on disk.
    auto wide = orvane::orv_fopen(orvane::utf8_to_wstring(dir.file("ünï/ç.txt")), L"wb");
    EXPECT_TRUE(wide);
    EXPECT_TRUE(fs::exists(dir.file("ünï/ç.txt")));
}

TEST(OrvFopen, AFileInTheWayOfTheFolderGivesNoHandle)
{
    framory::test::TempDir dir;
    // A regular file named blocker stands where a folder is needed.
    std::ofstream(dir.file("blocker")) << "x";
    framory::test::AppLogCapture log;
    EXPECT_FALSE(orvane::orv_fopen(dir.file("blocker/sub/f.txt"), "wb"));
    // A plain failed open (no such file to read) is only a null handle.
    EXPECT_FALSE(orvane::orv_fopen(dir.file("missing.txt"), "rb"));
    const auto records = log.records();
    // Only the blocked folder creation logged; the missing file added no record.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("Cannot create directories: " + dir.file("blocker/sub")), std::string::npos)
        << records[0];
}

TEST(ReadWholeFile, ReadsFromThePositionToTheEnd)
{
    framory::test::TempDir dir;
    std::vector<unsigned char> bytes(40000);
    // Bytes are i*31 cut to 8 bits, so the content keeps varying across all 40000 bytes.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 31);
    {
        auto out = orvane::orv_fopen(dir.file("data"), "wb");
        ASSERT_TRUE(orvane::writeFile(bytes, out.get()));
    }
    auto in = orvane::orv_fopen(dir.file("data"), "rb");
    EXPECT_EQ(orvane::readWholeFile(in.get()), bytes);
    EXPECT_TRUE(orvane::readWholeFile(in.get()).empty());   // at its end now
    EXPECT_TRUE(orvane::readWholeFile(nullptr).empty());

    std::fseek(in.get(), 39990, SEEK_SET);
    // Seeking to 39990 leaves the last 10 bytes, which is all that comes back.
    EXPECT_EQ(orvane::readWholeFile(in.get()), std::vector<unsigned char>(bytes.end() - 10, bytes.end()));
}

TEST(ReadWholeFile, StopsAndReportsAReadError)
{
    // Linux opens a folder for reading; every read of it then fails (EISDIR).
    framory::test::TempDir dir;
    auto folder = orvane::orv_fopen(dir.path().string(), "rb");
    ASSERT_TRUE(folder);
    framory::test::AppLogCapture log;
    // The failed read returns nothing, and the stream's error flag stays set for the caller to
    // see.
    EXPECT_TRUE(orvane::readWholeFile(folder.get()).empty());
    EXPECT_TRUE(std::ferror(folder.get()));
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].find("readWholeFile"), std::string::npos) << records[0];
}

TEST(WriteFile, NoBytesMakeAnEmptyFile)
{
    framory::test::TempDir dir;
    {
        auto file = orvane::orv_fopen(dir.file("empty"), "wb");
        // Zero bytes still count as success and leave a zero-length file.
        EXPECT_TRUE(orvane::writeFile({}, file.get()));
    }
    EXPECT_TRUE(fs::exists(dir.file("empty")));
    EXPECT_EQ(fs::file_size(dir.file("empty")), 0u);
    EXPECT_FALSE(orvane::writeFile({1, 2, 3}, nullptr));
    // A null handle fails even with nothing to write.
    EXPECT_FALSE(orvane::writeFile({}, nullptr));

    // A handle open for reading only cannot take the bytes.
    auto readOnly = orvane::orv_fopen(dir.file("empty"), "rb");
    EXPECT_FALSE(orvane::writeFile({1, 2, 3}, readOnly.get()));
}
