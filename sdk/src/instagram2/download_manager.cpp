#include "orvane/instagram2/download_manager.h"

#include "orvane/debug_object_counter.h"
#include "orvane/encoding.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_multi.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/orv_log.h"
#include "orvane/output_stream.h"
#include "serial_worker.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/filesystem/operations.hpp>
#include <boost/make_shared.hpp>
#include <boost/uuid/random_generator.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <cstdio>
#include <future>
#include <exception>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace orvane::instagram2 {

// A media file written under a name of its own beside its final name, which
// it takes only when complete.
class PartFile {
public:
    explicit PartFile(std::string finalPath)
        : finalPath_(std::move(finalPath)),
          partPath_(finalPath_ + "." + boost::uuids::to_string(boost::uuids::random_generator()()).substr(0, 8) +
                    ".part")
    {
    }
    ~PartFile() { remove(); }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    const std::string& path() const { return partPath_; }

    // The part file takes the final name, readable by its user alone; false
    // when it cannot.
    bool publish()
    {
        if (::chmod(partPath_.c_str(), 0600) == 0 && std::rename(partPath_.c_str(), finalPath_.c_str()) == 0)
            return true;
        remove();
        return false;
    }

    // `bytes` as the whole file, published; false, leaving nothing, when
    // that fails.
    bool store(const std::vector<unsigned char>& bytes)
    {
        std::FILE* file = std::fopen(partPath_.c_str(), "wb");
        if (!file)
            return false;
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        if (std::fclose(file) != 0 || !written) {
            remove();
            return false;
        }
        return publish();
    }

    void remove()
    {
        boost::system::error_code ignored;
        boost::filesystem::remove(partPath_, ignored);
    }

private:
    std::string finalPath_;
    std::string partPath_;
};

// One media transfer into a part file beside the final name.
class Downloader : public orvane::DebugObjectCounter<Downloader> {
public:
    explicit Downloader(std::string finalPath) : file_(std::move(finalPath)) {}

    // Nothing once stopped: a stop that came first wins.
    void start(const http::HttpApplicationContext& context, const std::string& url,
               boost::function<void(http::DownloadFileEvent)> handler)
    {
        std::lock_guard<std::mutex> lock(startStop_);
        if (stopped_)
            return;
        stream_ = http::CreateFileStream(file_.path(), 0);
        boost::shared_ptr<OutputStream> stream = stream_;
        downloader_ = http::CreateDownloaderMulti(
            context, url, cookies_, {}, stream_,
            [stream, handler](http::DownloadFileEvent event) {
                if (event != http::DownloadFileEvent::Downloading && event != http::DownloadFileEvent::Paused)
                    stream->close();
                handler(event);
            },
            {}, 0, http::MaxUint64);
    }

    // Ends the transfer, waiting for its last event (unless called on the
    // I/O thread), and removes the part file; a start still running is
    // waited for, a later one does nothing.
    void stop()
    {
        boost::shared_ptr<http::HttpDownloaderMulti> transfer;
        {
            std::lock_guard<std::mutex> lock(startStop_);
            stopped_ = true;
            transfer.swap(downloader_);
        }
        transfer.reset();
        file_.remove();
    }

    bool publish() { return file_.publish(); }
    void removePart() { file_.remove(); }

private:
    // Orders a start on the manager's side against a stop from shutdown.
    // Taken before the transfer's own lock, never while holding it.
    std::mutex startStop_;
    bool stopped_ = false;
    http::HttpCookies cookies_;
    // Outlives the transfer's members below: a transfer dropped half-way
    // leaves no part file behind.
    PartFile file_;
    boost::shared_ptr<OutputStream> stream_;
    boost::shared_ptr<http::HttpDownloaderMulti> downloader_;
};

namespace {

bool isWebAddress(const std::string& url)
{
    return boost::algorithm::istarts_with(url, "https://") || boost::algorithm::istarts_with(url, "http://");
}

std::uint64_t availableSpace(const std::wstring& folder)
{
    // The SDK's conversion, not the locale's: a non-ASCII folder works
    // whatever LANG says.
    boost::filesystem::path path(orvane::wstring_to_utf8(folder));
    if (!boost::filesystem::is_directory(path))
        path = path.parent_path();
    return boost::filesystem::space(path).available;
}

// A file that arrived gets the post's tags and time.
DownloadManager::State tagged(const DownloadManager::Task& task, DownloadManager::State state)
{
    if (state == DownloadManager::Success) {
        task.photo->updateExif();
        task.photo->updateWriteTime();
    }
    return state;
}

} // namespace

boost::shared_ptr<DownloadManager> DownloadManager::create(http::HttpApplicationContext& context,
                                                           SpaceQuery spaceQuery)
{
    return boost::shared_ptr<DownloadManager>(new DownloadManager(context, std::move(spaceQuery)));
}

DownloadManager::DownloadManager(http::HttpApplicationContext& context, SpaceQuery spaceQuery)
    : httpContext_(context),
      ioThread_(context.ioThreadShare()),
      io_(context.ioContext()),
      spaceQuery_(spaceQuery ? std::move(spaceQuery) : SpaceQuery(availableSpace)),
      finishing_(std::make_unique<SerialWorker>())
{
    // Tagging rewrites and syncs a file: two at once keep up with the
    // transfers on loopback; each more costs memory of its own.
    for (int tagger = 0; tagger < 2; ++tagger)
        taggers_.push_back(std::make_unique<SerialWorker>());
}

std::int32_t DownloadManager::liveDownloaders()
{
    return orvane::DebugObjectCounter<Downloader>::liveObjects();
}

DownloadManager::~DownloadManager()
{
    shutdown();
}

void DownloadManager::add(const std::string& key, boost::shared_ptr<PhotoImpl> photo,
                          boost::shared_ptr<Controller::Impl> controller, Callback callback)
{
    if (!photo)
        return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.add(key, Task{std::move(photo), std::move(controller), std::move(callback)});
    }
    checkQueue();
}

void DownloadManager::addFetched(boost::shared_ptr<PhotoImpl> photo, boost::shared_ptr<Controller::Impl> controller,
                                 Callback callback, boost::shared_ptr<const std::vector<unsigned char>> bytes)
{
    if (!photo || !bytes)
        return;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        generation = generation_;
    }
    boost::shared_ptr<DownloadManager> self = shared_from_this();
    Task task{std::move(photo), std::move(controller), std::move(callback)};
    finish(
        task,
        [self, task, bytes, generation] {
            if (!self->current(generation))
                return Cancelled;   // not reported
            State state = self->startCheck(task);
            if (state == Success && !PartFile(orvane::wstring_to_utf8(task.photo->fileName())).store(*bytes))
                state = IoError;
            return tagged(task, state);
        },
        generation);
}

void DownloadManager::checkQueue()
{
    Task task;
    std::uint64_t generation = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_ >= kMaxRunning)
            return;
        while (!task.photo && queue_.pop(task)) {
        }
        if (!task.photo)
            return;
        ++running_;
        generation = generation_;
    }
    downloadPhoto(task, generation);
}

bool DownloadManager::current(std::uint64_t generation)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return generation == generation_;
}

void DownloadManager::endUnstarted(const Task& task, State state, std::uint64_t generation)
{
    boost::shared_ptr<DownloadManager> self = shared_from_this();
    finishing_->post([self, task, state, generation] {
        self->report(task, state, generation);
        boost::asio::post(self->io_, [self, generation] { self->releaseSlot(nullptr, generation); });
    });
}

void DownloadManager::finish(const Task& task, std::function<State()> outcome, std::uint64_t generation)
{
    auto job = std::make_shared<std::packaged_task<State()>>(std::move(outcome));
    std::shared_future<State> done = job->get_future().share();
    taggers_[nextTagger_++ % taggers_.size()]->post([job] { (*job)(); });
    boost::shared_ptr<DownloadManager> self = shared_from_this();
    finishing_->post([self, task, done, generation] {
        done.wait();
        State state = Failed;
        try {
            state = done.get();
        } catch (const std::future_error&) {
            return;   // dropped with the manager
        }
        self->report(task, state, generation);
    });
}

void DownloadManager::report(const Task& task, State state, std::uint64_t generation)
{
    if (task.callback && current(generation))
        task.callback(state, task.photo);
}

void DownloadManager::beforeLaterReports(std::function<void()> work)
{
    finishing_->post(std::move(work));
}

void DownloadManager::releaseSlot(const boost::shared_ptr<Downloader>& downloader, std::uint64_t generation)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (generation != generation_)
            return;
        if (downloader)
            downloaders_.erase(downloader);
        --running_;
    }
    checkQueue();
}

DownloadManager::State DownloadManager::startCheck(const Task& task)
{
    std::uint64_t available = 0;
    try {
        available = spaceQuery_(task.photo->folderPath());
    } catch (const std::exception& e) {
        orv_log_record(orv_log_error, "[DownloadManager] free space unknown, download not started: ", e.what());
        return IoError;
    }
    if (available <= kFreeSpaceFloor)
        return NotEnoughDiskSpace;
    if (task.controller && task.controller->isCancel())
        return Cancelled;
    return Success;
}

void DownloadManager::downloadPhoto(const Task& task, std::uint64_t generation)
{
    // Only a whole transfer takes the final name: a file there is one whose
    // run ended (killed) before the library recorded it. It is kept, and
    // tagged again in case the kill came before its tags.
    boost::system::error_code ec;
    const boost::filesystem::path kept(orvane::wstring_to_utf8(task.photo->fileName()));
    if (boost::filesystem::is_regular_file(kept, ec) && boost::filesystem::file_size(kept, ec) > 0 && !ec) {
        finish(task, [task] { return tagged(task, Success); }, generation);
        boost::shared_ptr<DownloadManager> self = shared_from_this();
        boost::asio::post(io_, [self, generation] { self->releaseSlot(nullptr, generation); });
        return;
    }
    const State refused = startCheck(task);
    if (refused != Success) {
        endUnstarted(task, refused, generation);
        return;
    }
    // Media addresses come from the service's answers: nothing but the web.
    const std::string url = task.photo->mediaUrl();
    if (!isWebAddress(url)) {
        orv_log_record(orv_log_error, "[DownloadManager] not a web address, download not started: ", url);
        endUnstarted(task, Failed, generation);
        return;
    }

    auto downloader = boost::make_shared<Downloader>(orvane::wstring_to_utf8(task.photo->fileName()));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Shutdown came first: the task went with it.
        if (generation != generation_)
            return;
        // Recorded before it starts, so that its completion finds it and a
        // shutdown from here on stops it.
        downloaders_.insert(downloader);
    }
    boost::shared_ptr<DownloadManager> self = shared_from_this();
    boost::weak_ptr<Downloader> weak = downloader;
    // Outside the manager's lock: a transfer's events hold the transfer's
    // lock and then take the manager's.
    downloader->start(httpContext_, url, [self, task, weak, generation](http::DownloadFileEvent event) {
        self->onTransferEvent(task, weak, generation, static_cast<int>(event));
    });
}

void DownloadManager::onTransferEvent(const Task& task, const boost::weak_ptr<Downloader>& weak,
                                      std::uint64_t generation, int event)
{
    const auto kind = static_cast<http::DownloadFileEvent>(event);
    if (kind == http::DownloadFileEvent::Downloading || kind == http::DownloadFileEvent::Paused)
        return;
    boost::shared_ptr<Downloader> downloader = weak.lock();
    State state = Failed;
    switch (kind) {
    case http::DownloadFileEvent::Completed:
        state = downloader && downloader->publish() ? Success : IoError;
        break;
    case http::DownloadFileEvent::IoError:
        state = IoError;
        break;
    default:
        state = Failed;
        break;
    }
    if (state != Success && downloader)
        downloader->removePart();
    boost::shared_ptr<DownloadManager> self = shared_from_this();
    // Cancelled: only shutdown cancels, and it reports nothing.
    // Tagging rewrites and syncs the file: on the I/O thread it would hold up
    // every transfer, the walk's next thumbnail among them.
    if (kind != http::DownloadFileEvent::Cancelled && current(generation))
        finish(task, [task, state] { return tagged(task, state); }, generation);
    // The downloader is released later, never inside its own event.
    boost::asio::post(io_, [self, weak, generation] {
        if (boost::shared_ptr<Downloader> downloader = weak.lock())
            self->releaseSlot(downloader, generation);
    });
}

void DownloadManager::shutdown()
{
    std::set<boost::shared_ptr<Downloader>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_ = SpecialQueue<std::string, Task>();
        dropped.swap(downloaders_);
        running_ = 0;
        ++generation_;
    }
    // Stopped outside the lock: a stop waits for the transfer's last event,
    // whose handler may need the lock. A start still on its way holds the
    // downloader too: stopped here, it ends now all the same.
    for (const boost::shared_ptr<Downloader>& downloader : dropped)
        downloader->stop();
    dropped.clear();
}

} // namespace orvane::instagram2
