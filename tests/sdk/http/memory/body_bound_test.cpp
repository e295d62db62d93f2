// In-memory page downloads against a compression bomb: nginx compresses a
// 10 GiB file of zeros on the fly; both page downloads stop at the 64 MiB
// bound of their sink, within seconds, and the process never holds much more
// than that. This program runs nothing else, so its peak RSS is theirs.

#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_helper.h"
#include "orvane/http/http_downloader_helper_async.h"
#include "support/nginx_file_server.h"
#include "support/temp_dir.h"

#include <boost/beast/http/error.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <future>
#include <sys/resource.h>

using namespace orvane::http;
using boost::system::error_code;

// Freed memory counts in RSS while the address sanitizer keeps it in its
// quarantine (256 MiB by default): keep that small in this program.
extern "C" __attribute__((visibility("default"), used, no_sanitize_address)) const char* __asan_default_options()
{
    return "quarantine_size_mb=8";
}

namespace {

long peakRssMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

} // namespace

TEST(BodyBound, GzipBombEndsWithBodyLimitInBoundedMemory)
{
    // Under the sanitizers the runtime alone takes over 200 MiB: there the
    // growth counts.
    const long start = peakRssMiB();
    framory::test::TempDir root;
    {
        // Sparse: no disk is spent on the zeros.
        std::ofstream(root.file("zeros.bin"));
        boost::filesystem::resize_file(root.file("zeros.bin"), 10ull << 30);
    }
    framory::test::NginxFileServer nginx(root.path().string(), "1024m");
    auto settings = boost::make_shared<HttpConnectionSettings>();
    settings->openTimeout = 10000;
    settings->readTimeout = 10000;
    const std::string url = nginx.url("/gzip/zeros.bin");

    HttpDownloaderHelper blocking(settings, HttpHeaders(), nullptr);
    EXPECT_FALSE(blocking.DownloadPage(url, false));
    EXPECT_EQ(blocking.GetLastError(), error_code(boost::beast::http::error::body_limit));
    EXPECT_EQ(blocking.GetResponse().headers.GetHeader("Content-Encoding"), "gzip");
    blocking = HttpDownloaderHelper(settings, HttpHeaders(), nullptr);

    HttpApplicationContext context;
    context.connectionSettings(settings);
    std::promise<bool> done;
    auto page = HttpDownloaderHelperAsync::create(context);
    page->DownloadPage([&](boost::shared_ptr<HttpDownloaderHelperAsync>, bool ok) { done.set_value(ok); }, url, false);
    auto finished = done.get_future();
    ASSERT_EQ(finished.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(finished.get());
    EXPECT_EQ(page->GetLastError(), error_code(boost::beast::http::error::body_limit));
    EXPECT_EQ(page->GetHttpError(), error_code());
    page.reset();

    const long peak = peakRssMiB();
    std::cout << "peak RSS " << peak << " MiB, " << start << " MiB at the start\n";
// GCC says AddressSanitizer with __SANITIZE_ADDRESS__, clang 14 only through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define FRAMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FRAMORY_ASAN 1
#endif
#endif
#if defined(FRAMORY_ASAN)
    EXPECT_LT(peak - start, 200);
#else
    EXPECT_LT(peak, 200);
#endif
}
