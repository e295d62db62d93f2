// ViewModel::StoryboardWriter
#include "StoryboardWriter.h"

#include "ViewModel/Slide.h"
#include "orvane/atomic_file.h"

#include <QMetaObject>
#include <QObject>
#include <QXmlStreamWriter>

namespace ViewModel {
namespace {

// Each nesting level of the written XML is indented by this many spaces, so every Slide element
// sits four spaces inside Slides.
constexpr int kFileIndent = 4;

} // namespace

StoryboardWriter::StoryboardWriter(QObject* context, WrittenHandler written)
    : context_(context), written_(std::move(written)), thread_([this] { run(); })
{
}

StoryboardWriter::~StoryboardWriter()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The flag is set and the queued job dropped under the lock, so on waking run() returns
        // instead of starting that job, while a write already past its unlock runs to the end
        // before join returns.
        stopping_ = true;
        waiting_.reset();
    }
    changed_.notify_all();
    thread_.join();
}

void StoryboardWriter::writeInBackground(const QString& path, Entries entries)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Assigning destroys any job that had not started yet; the one being written was already
        // moved out by run() and is unaffected.
        waiting_ = std::make_unique<Job>(Job{path, std::move(entries)});
    }
    // notify_all rather than notify_one, since discardPending may be waiting on the same condition
    // variable.
    changed_.notify_all();
}

void StoryboardWriter::discardPending()
{
    std::unique_lock<std::mutex> lock(mutex_);
    waiting_.reset();
    // run() sets writing_ in the same locked step that empties waiting_, so this wait never misses
    // a job that was just taken.
    changed_.wait(lock, [this] { return !writing_; });
}

QByteArray StoryboardWriter::serialize(const Entries& entries)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(kFileIndent);
    xml.writeStartElement(QStringLiteral("Slides"));
    for (const Entry& entry : entries) {
        xml.writeEmptyElement(QStringLiteral("Slide"));
        xml.writeAttribute(QStringLiteral("filePath"), entry.filePath);
        xml.writeAttribute(QStringLiteral("settings"), Slide::settingsOf(entry.slide));
    }
    xml.writeEndDocument();
    // Without a declaration the writer still opens with a line break; the
    // file has always begun with its root element.
    if (bytes.startsWith('\n'))
        bytes.remove(0, 1);
    return bytes;
}

bool StoryboardWriter::write(const QString& path, const Entries& entries)
{
    const QByteArray bytes = serialize(entries);
    return orvane::writeFileAtomically(path.toStdString(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                                       static_cast<std::size_t>(bytes.size()));
}

void StoryboardWriter::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || waiting_; });
        if (stopping_)
            return;
        // Moving the job out empties waiting_, so a writeInBackground call during this write
        // queues the next job rather than touching this one.
        std::unique_ptr<Job> job = std::move(waiting_);
        writing_ = true;
        lock.unlock();
        // The path is copied because the job, and its path with it, is freed before the handler is
        // posted.
        const QString path = job->path;
        const bool written = write(path, job->entries);
        // The entries and their slide pointers are released before relocking, so no caller blocks
        // on that.
        job.reset();
        lock.lock();
        writing_ = false;
        changed_.notify_all();
        // Only a successful write is reported; a failed one leaves no trace.
        if (written)
            QMetaObject::invokeMethod(context_, [handler = written_, path] { handler(path); }, Qt::QueuedConnection);
    }
}

} // namespace ViewModel
