#pragma once
// HttpDownloaderMulti: one URL downloaded into an output stream (normally a
// file) as a sequence of transfers on the context's I/O thread. When a
// transfer breaks off, the next asks for the rest with "Range: bytes=N-"
// from the position already written, so the download resumes instead of
// starting over; optionally the resource is fetched in ranges of a fixed
// size. CreateFileStream makes the file sink, opened at the first write.
//
//   auto download = CreateDownloaderMulti(context, url, {}, {},
//   CreateFileStream(path, 0),
//       [](DownloadFileEvent event) { ... },                       // I/O
//       thread
//       [](std::uint64_t position, std::uint64_t total) { ... },   // I/O
//       thread 0, MaxUint64);
//
// Events: Downloading at the first good response (and after each resume),
// Paused, then one final event: Completed (the output holds exactly the
// resource), Failed, IoError (the output could not take the data) or
// Cancelled. Progress gives the position in the resource and its total size
// (MaxUint64 while not known); positions rise and never pass the total.
//
// The callbacks run with the download's lock held. Cancel, Pause, Resume and
// dropping the last reference from inside them are safe: they take effect
// when the callback returns. Dropping the last reference anywhere else
// cancels the download and waits (a few seconds at most) for its last
// event: no callback runs after that, and the context's I/O thread is never
// left running on its own past the last holder of the context.

#include "orvane/http/http_downloader.h"
#include "orvane/http/http_records.h"

#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <limits>
#include <string>

namespace orvane {
class OutputStream;
}

namespace orvane::http {

class HttpApplicationContext;

// No end, unlimited or not known, wherever a position or size is meant.
constexpr std::uint64_t MaxUint64 = std::numeric_limits<std::uint64_t>::max();

enum class DownloadFileEvent {
    Downloading = 0,
    Paused = 1,
    Completed = 2,
    Failed = 3,
    IoError = 4,
    Cancelled = 5,
};

const char* toString(DownloadFileEvent event);

using DownloadFileEventCallback = boost::function<void(DownloadFileEvent)>;
using DownloadProgressCallback = boost::function<void(std::uint64_t position, std::uint64_t total)>;

class HttpDownloaderMulti : public HttpDownloader, private boost::noncopyable {
public:
    static constexpr std::uint64_t MaxUint64 = http::MaxUint64;

    // Starts the first range (from `start`, `rangeSize` bytes; MaxUint64: to
    // the end) before it returns. `output` receives the bytes from `start` on.
    static boost::shared_ptr<HttpDownloaderMulti>
    Create(const HttpApplicationContext& context, const std::string& url, const HttpCookies& cookies,
           const HttpHeaders& headers, boost::shared_ptr<OutputStream> output, DownloadFileEventCallback eventCallback,
           DownloadProgressCallback progressCallback, std::uint64_t start, std::uint64_t rangeSize, const void* tag);

    // Starts again from `start` with the same first range.
    virtual void Start() = 0;

protected:
    HttpDownloaderMulti() = default;
};

// Draws a log tag from the process-wide pool.
boost::shared_ptr<HttpDownloaderMulti> CreateDownloaderMulti(HttpApplicationContext context, const std::string& url,
                                                             const HttpCookies& cookies, const HttpHeaders& headers,
                                                             boost::shared_ptr<OutputStream> output,
                                                             DownloadFileEventCallback eventCallback,
                                                             DownloadProgressCallback progressCallback,
                                                             std::uint64_t start, std::uint64_t rangeSize);
boost::shared_ptr<HttpDownloaderMulti> CreateDownloaderMulti(HttpApplicationContext context, const std::string& url,
                                                             const HttpCookies& cookies, const HttpHeaders& headers,
                                                             boost::shared_ptr<OutputStream> output,
                                                             DownloadFileEventCallback eventCallback,
                                                             DownloadProgressCallback progressCallback, const void* tag,
                                                             std::uint64_t start, std::uint64_t rangeSize);

// The file at `path`, touched only at the first write: offset 0 creates or
// truncates it; offset n keeps its first n bytes and appends after them.
boost::shared_ptr<OutputStream> CreateFileStream(const std::string& path, std::uint64_t offset);

} // namespace orvane::http
