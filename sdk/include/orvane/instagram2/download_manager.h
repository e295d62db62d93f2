#pragma once
// Fetches the media files of stored posts into the library, at most five at
// a time, serving the callers' keys in turn. A transfer writes a part file
// beside the final name and renames it over that name only when complete;
// then the post's EXIF tags and time are written and the callback runs, in
// that order. Media the caller already holds (fetched from the same address
// for the post's thumbnail) are written the same way without a transfer.
// Files are written and tagged a few at once on threads of the manager's
// own; every outcome is reported on one more such thread, in the order the
// outcomes arrived, never on the HTTP context's I/O thread.

#include "orvane/controller.h"
#include "orvane/instagram2/special_queue.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace orvane::http {
class HttpApplicationContext;
}

namespace orvane::instagram2 {

class PhotoImpl;
class Downloader;
class SerialWorker;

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

    // `context` outlives the manager and runs every transfer.
    // Without `spaceQuery` the file system is asked.
    static boost::shared_ptr<DownloadManager> create(http::HttpApplicationContext& context,
                                                     SpaceQuery spaceQuery = {});
    ~DownloadManager();

    // Queues the photo's media under `key`; nothing for an empty photo. Any
    // thread; the callback may be empty.
    void add(const std::string& key, boost::shared_ptr<PhotoImpl> photo,
             boost::shared_ptr<Controller::Impl> controller, Callback callback);
    // The photo's media are `bytes`: written, tagged and reported on the
    // reporting thread, after the checks of a transfer's start, taking no
    // transfer slot. Nothing without a photo or bytes.
    void addFetched(boost::shared_ptr<PhotoImpl> photo, boost::shared_ptr<Controller::Impl> controller,
                    Callback callback, boost::shared_ptr<const std::vector<unsigned char>> bytes);
    // Runs `work` on the reporting thread before any outcome reported after
    // this call (a file the callback relies on, written off the caller's
    // thread).
    void beforeLaterReports(std::function<void()> work);
    // Transfers alive in this process, for the logs and the tests.
    static std::int32_t liveDownloaders();

    // Drops every queued task and every running transfer without a
    // callback. Tasks added later run as usual.
    void shutdown();

private:
    DownloadManager(http::HttpApplicationContext& context, SpaceQuery spaceQuery);

    void checkQueue();
    // Success when the task may start: enough free space, not cancelled.
    State startCheck(const Task& task);
    void downloadPhoto(const Task& task, std::uint64_t generation);
    // Reports a task that never started and gives its slot back.
    void endUnstarted(const Task& task, State state, std::uint64_t generation);
    void onTransferEvent(const Task& task, const boost::weak_ptr<Downloader>& downloader, std::uint64_t generation,
                         int event);
    // `outcome` runs on a tagger, the callback (unless shutdown came in
    // between) on the reporting thread after every earlier outcome's.
    void finish(const Task& task, std::function<State()> outcome, std::uint64_t generation);
    // On the reporting thread: the callback, unless shutdown came in between.
    void report(const Task& task, State state, std::uint64_t generation);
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
    // Reports outcomes, one after another.
    std::unique_ptr<SerialWorker> finishing_;
    // Write, tag and time arrived files; destroyed first, so that a report
    // waiting for one of them ends.
    std::vector<std::unique_ptr<SerialWorker>> taggers_;
    std::atomic<std::size_t> nextTagger_{0};
};

} // namespace orvane::instagram2
