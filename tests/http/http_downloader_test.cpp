// HttpDownloaderImpl: the transfer's events, codes, time-outs, pause and
// resume, cancel, redirects and output failures.

#include "support/file_contents.h"
#include "support/nginx_file_server.h"
#include "support/temp_dir.h"
#include "transfer_harness.h"

#include <gtest/gtest.h>

using namespace orvane::http;
using framory::test::IoThread;
using framory::test::MemoryOutput;
using framory::test::TransferRecorder;
namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// Bytes that differ from piece to piece, so a lost or repeated read shows.
std::string patternBytes(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t x = 12345;
    for (auto& c : bytes) {
        // Unsigned 32-bit arithmetic wraps instead of overflowing, so the fixed seed gives the
        // same bytes on every run, and the cast keeps bits 16 to 23 of the state as each byte.
        x = x * 1103515245 + 12345;
        c = static_cast<char>(x >> 16);
    }
    return bytes;
}

} // namespace

TEST(HttpDownloader, ReadsAWholeBodyFromNginx)
{
    framory::test::TempDir root;
    const std::string body = patternBytes(300000);
    framory::test::writeFile(root.file("body.bin"), body);
    framory::test::NginxFileServer nginx(root.path().string(), "4m");

    IoThread thread;
    TransferRecorder recorder;
    auto output = boost::make_shared<MemoryOutput>();
    auto transfer = boost::make_shared<HttpDownloaderImpl>(thread.io, framory::test::shortTimeouts(5000),
                                                           nginx.url("/body.bin"), output, recorder.callback(),
                                                           nullptr);
    // Start is called inside the closure given to thread.run, and the recorder and output are read
    // only after run returns.
    thread.run([&] { transfer->Start(); });
    // A body read to its end finishes with eof rather than an empty code, and the first recorded
    // event carries no error.
    EXPECT_EQ(recorder.finished(), error_code(asio::error::eof));
    EXPECT_EQ(recorder.sequence(), "OF");
    EXPECT_EQ(recorder.events()[0].second, error_code());
    EXPECT_EQ(output->bytes.size(), body.size());
    // Comparing the whole content catches reordered or repeated pieces, which the varying pattern
    // makes visible even when the size matches.
    EXPECT_TRUE(output->bytes == body);
    EXPECT_EQ(output->closes, 0);
}
