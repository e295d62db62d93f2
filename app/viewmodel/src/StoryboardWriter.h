#pragma once
// ViewModel::StoryboardWriter: writes the storyboard file on a thread of its
// own, so that a long storyboard or a slow disk never holds the GUI thread.
#include <QByteArray>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

namespace orvane::media::slideshow2 {
class slide;
}

namespace ViewModel {

class StoryboardWriter {
public:
    // One slide as stored: its photo's path, and the engine slide whose
    // properties (read when the file is written) go beside it.
    struct Entry {
        QString filePath;
        boost::shared_ptr<orvane::media::slideshow2::slide> slide;
    };
    using Entries = std::vector<Entry>;
    using WrittenHandler = std::function<void(const QString& path)>;

    // `written` runs on `context`'s thread after each background write that
    // succeeded. The context owns the writer, so it outlives the thread.
    StoryboardWriter(QObject* context, WrittenHandler written);
    // Finishes the write in progress; a waiting one is dropped.
    ~StoryboardWriter();

    // Only the newest storyboard is worth writing: this replaces a write
    // still waiting for the one in progress.
    void writeInBackground(const QString& path, Entries entries);
    // Drops the waiting write and waits for the one in progress, so that a
    // write made next on the caller's thread lands last.
    void discardPending();

    // The file's content, UTF-8 whatever the locale.
    static QByteArray serialize(const Entries& entries);
    // Written whole or not at all.
    static bool write(const QString& path, const Entries& entries);

private:
    struct Job {
        QString path;
        Entries entries;
    };

    void run();

    QObject* context_;
    WrittenHandler written_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::unique_ptr<Job> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace ViewModel
