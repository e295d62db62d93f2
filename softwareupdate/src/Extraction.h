#pragma once
// The update manager's extraction task: runs the 7z or zip extractor on a
// thread of Qt's global pool, posts its progress to the manager while the
// manager lives, stops at the next entry once the cancel flag is set, and
// keeps the extractor's first error text for the manager's completion step.
#include <QEvent>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace SoftwareUpdate {

// Progress of an extraction, posted to the manager (custom event type 1001).
class DecompressEvent : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(1001);
    explicit DecompressEvent(int progress) : QEvent(kType), progress_(progress) {}
    int progress() const { return progress_; }

private:
    const int progress_;
};

// The way from extraction tasks to their manager. The manager detaches as it
// goes; a post runs under the same lock, so it never reaches a manager
// being destroyed.
class ExtractionMailbox {
public:
    explicit ExtractionMailbox(QObject* manager) : manager_(manager) {}
    void detach();
    void postProgress(int percent);

private:
    std::mutex mutex_;
    QObject* manager_;
};

struct ExtractionJob {
    std::string archivePath;    // UTF-8
    std::string outputFolder;   // UTF-8, made beforehand
    bool lzma = false;          // 7z, else zip
    bool silent = false;        // no progress posted
    std::shared_ptr<std::atomic_bool> cancel;
    std::shared_ptr<ExtractionMailbox> mailbox;
};

struct ExtractionOutcome {
    int code = 0;          // the extractor's result
    bool interrupted = false;   // the code is the extractor's interruption
    std::string error;     // its first error text, "" when none
};

ExtractionOutcome runExtraction(const ExtractionJob& job);

} // namespace SoftwareUpdate
