/*
 * Checks how FileStream treats an existing file and how FileStreamLazy defers opening it. A
 * FileStream with offset N keeps the first N bytes of the file, drops the rest and appends after
 * them. An offset past the end, or a path that cannot be opened, throws
 * orvane::errors::invalid_operation. That exception carries the name of the failed call, which
 * failedCall reads back. FileStreamLazy creates the file, and any missing parent folders, only
 * when the first byte is written, so a stream with an unusable offset throws from write instead of
 * from its constructor.
 */
#include "http/FileStream.h"
#include "orvane/errors.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <boost/exception/get_error_info.hpp>
#include <boost/filesystem/operations.hpp>
#include <gtest/gtest.h>

#include <fstream>

using orvane::FileStream;
using orvane::FileStreamLazy;
using framory::test::readFile;

namespace {

// Takes the text by value so that data() yields the non-const char* that write needs, and expects
// the stream to accept every byte in one call.
void writeWhole(orvane::OutputStream& stream, std::string text)
{
    EXPECT_EQ(stream.write(text.size(), text.data()), text.size());
}

// The failed call recorded in the invalid_operation that `open` throws.
template <typename Open>
std::string failedCall(Open open)
{
    // Other exception types are not caught, so they fail the calling test; a normal return yields
    // the marker text instead.
    try {
        open();
    } catch (const orvane::errors::invalid_operation& e) {
        const char* const* call = boost::get_error_info<boost::errinfo_api_function>(e);
        return call ? *call : "<none>";
    }
    return "<nothing thrown>";
}

} // namespace

TEST(FileStream, OffsetKeepsThatManyBytesAndAppends)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("download");
    // The temporary ofstream is destroyed at the end of this statement, so the ten bytes are on
    // disk before FileStream opens the file.
    std::ofstream(path) << "0123456789";
    {
        // Offset 4 keeps "0123", cuts "456789" and writes after it, so the file holds "0123abc".
        FileStream resumed(path, 4);
        writeWhole(resumed, "abc");
    }
    EXPECT_EQ(readFile(path), "0123abc");
    {
        FileStream fresh(path, 0);
        writeWhole(fresh, "x");
        fresh.close();
        char more[] = "more";
        // A write after close returns 0 bytes written rather than throwing.
        EXPECT_EQ(fresh.write(4, more), 0u);
    }
    EXPECT_EQ(readFile(path), "x");

    // Resuming at the file's exact end keeps all of it.
    FileStream atEnd(path, 1);
    writeWhole(atEnd, "y");
    // The flush is needed because atEnd is still open when the file is read back.
    atEnd.flush();
    EXPECT_EQ(readFile(path), "xy");
}

TEST(FileStream, RefusesToResumeWhatIsNotThere)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("download");
    // Offset 4 on a file that does not exist fails in the resize step, and the file is not left
    // behind.
    EXPECT_EQ(failedCall([&] { FileStream(path, 4); }), "boost::filesystem::resize_file");
    EXPECT_FALSE(boost::filesystem::exists(path));

    // Beyond the end: never padded with zeros into a file with a hole.
    std::ofstream(path) << "0123";
    EXPECT_EQ(failedCall([&] { FileStream(path, 10); }), "boost::filesystem::resize_file");
    EXPECT_EQ(readFile(path), "0123");

    // A folder where the file should be cannot be opened.
    boost::filesystem::create_directory(dir.file("folder"));
    // A folder fails in the open step itself, even with offset 0, so no resize is tried.
    EXPECT_EQ(failedCall([&] { FileStream(dir.file("folder"), 0); }), "orv_fopen");
}

TEST(FileStreamLazy, OpensAtTheFirstWriteOnly)
{
    framory::test::TempDir dir;
    const std::string path = dir.file("sub/folder/file");
    {
        // Flush and close with nothing written must not create the file or its sub/folder parents.
        FileStreamLazy unused(path, 0);
        unused.flush();
        unused.close();
    }
    EXPECT_FALSE(boost::filesystem::exists(path));
    {
        FileStreamLazy lazy(path, 0);
        writeWhole(lazy, "data");
    }
    // The first write created both missing parent folders and the file.
    EXPECT_EQ(readFile(path), "data");

    FileStreamLazy missing(dir.file("missing"), 3);
    char byte[] = "x";
    // The constructor does not touch the missing file, so the failed resize for offset 3 surfaces
    // from the first write.
    EXPECT_THROW(missing.write(1, byte), orvane::errors::invalid_operation);
}
