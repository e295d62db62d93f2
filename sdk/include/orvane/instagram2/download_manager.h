#pragma once
// Fetches the media files of stored posts into the library, at most five at
// a time, serving the callers' keys in turn. A transfer writes a part file
// beside the final name and renames it over that name only when complete;
// then the post's EXIF tags and time are written and the callback runs, on
// the HTTP context's I/O thread.

#include "orvane/controller.h"
#include "orvane/instagram2/special_queue.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace boost::asio {
class io_context;
}

namespace orvane::http {
class HttpApplicationContext;
}

namespace orvane::instagram2 {

class PhotoImpl;
class Downloader;

class DownloadManager : public boost::enable_shared_from_this<DownloadManager>, private boost::noncopyable {
public:
    enum State : std::int32_t {
        Success = 0,
        NotEnoughDiskSpace = 1,
        Cancelled = 2,
        Failed = 3,
        IoError = 4,
    };

    using Callback = boost::function<void(State, const boost::shared_ptr<PhotoImpl>&)>;
    // Bytes available to an unprivileged user on the volume of a folder.
    using SpaceQuery = std::function<std::uint64_t(const std::wstring& folder)>;

    // A start needs more than this many bytes free on the library's volume.
    static constexpr std::uint64_t kFreeSpaceFloor = 50000000;
    static constexpr std::int32_t kMaxRunning = 5;

    struct Task {
        boost::shared_ptr<PhotoImpl> photo;
        boost::shared_ptr<Controller::Impl> controller;
        Callback callback;
    };

    // `context` outlives the manager and runs every transfer and callback.
    // Without `spaceQuery` the file system is asked.
    static boost::shared_ptr<DownloadManager> create(http::HttpApplicationContext& context,
                                                     SpaceQuery spaceQuery = {});
    ~DownloadManager();

    // Queues the photo's media under `key`; nothing for an empty photo. Any
    // thread; the callback may be empty.
    void add(const std::string& key, boost::shared_ptr<PhotoImpl> photo,
             boost::shared_ptr<Controller::Impl> controller, Callback callback);
    // Transfers alive in this process, for the logs and the tests.
    static std::int32_t liveDownloaders();

    // Drops every queued task and every running transfer without a
    // callback. Tasks added later run as usual.
    void shutdown();

private:
    DownloadManager(http::HttpApplicationContext& context, SpaceQuery spaceQuery);

    void checkQueue();
    void downloadPhoto(const Task& task, std::uint64_t generation);
    // Reports a task that never started and gives its slot back.
    void endUnstarted(const Task& task, State state, std::uint64_t generation);
    void onTransferEvent(const Task& task, const boost::weak_ptr<Downloader>& downloader, std::uint64_t generation,
                         int event);
    void releaseSlot(const boost::shared_ptr<Downloader>& downloader, std::uint64_t generation);
    bool current(std::uint64_t generation);

    std::mutex mutex_;
    http::HttpApplicationContext& httpContext_;
    // The context's I/O thread and loop, held on their own: a transfer's
    // last event may end after whoever owns the context let it go.
    boost::shared_ptr<void> ioThread_;
    boost::asio::io_context& io_;
    SpaceQuery spaceQuery_;
    std::set<boost::shared_ptr<Downloader>> downloaders_;
    SpecialQueue<std::string, Task> queue_;
    std::int32_t running_ = 0;
    // Raised by shutdown: what was started before reports nothing and gives
    // back no slot, as shutdown freed them all.
    std::uint64_t generation_ = 0;
};

} // namespace orvane::instagram2
