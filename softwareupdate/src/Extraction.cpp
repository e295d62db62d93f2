// SoftwareUpdate: the extraction task and the extractors' delegates.
#include "Extraction.h"

#include "orvane/extractor_library.h"
#include "orvane/on_demand_library.h"

#include <QCoreApplication>

namespace SoftwareUpdate {
namespace {

// The extractors' interruption results.
constexpr int kLzmaInterrupted = 1;
constexpr int kZipInterrupted = 5;
// No extractor ran: their library could not be loaded.
constexpr int kNoExtractors = -1;

// Loaded on first use and kept in a function-local static for the rest of the process; a load
// failure reaches runExtraction as on_demand_library_error.
const orvane::extractor_library& theExtractorLibrary()
{
    static const orvane::on_demand_library library(orvane::kExtractorLibraryFile, orvane::kExtractorLibraryEntry,
                                                   "extractor library");
    return library.table<orvane::extractor_library>();
}

// What both delegates do with the extractor's reports.
class DecompressReport {
public:
    explicit DecompressReport(const ExtractionJob& job) : job_(job) {}

    // Dropped when the job is silent or already cancelled; the cast truncates, so 99.9 percent
    // posts 99.
    void progress(double percent) const
    {
        if (!job_.silent && !*job_.cancel)
            job_.mailbox->postProgress(static_cast<int>(percent));
    }
    // The flag is shared with the manager, so both its cancel() and the first error() make the
    // extractor stop at its next poll.
    bool interrupted() const { return *job_.cancel; }
    // The first text is the one failure of this extraction; the flag stops
    // the extractor at its next check.
    void error(const std::string& message)
    {
        // Messages that arrive after the stop are not kept, including those the interruption
        // itself causes.
        if (*job_.cancel)
            return;
        if (error_.empty())
            error_ = message;
        job_.cancel->store(true);
    }
    const std::string& firstError() const { return error_; }

private:
    // A reference: the job and this report both live only for the call to runExtraction.
    const ExtractionJob& job_;
    std::string error_;
};

// Forwards the 7z extractor's progress, interrupt polls and errors to the shared report.
class LzmaDecompressDelegate : public orvane::lzmacxx::DecodeDelegate {
public:
    explicit LzmaDecompressDelegate(DecompressReport& report) : report_(report) {}
    void decodeProgress(double percent) override { report_.progress(percent); }
    bool decodeCheckInterrupt() override { return report_.interrupted(); }
    void decodeErrorMessage(const std::string& message) override { report_.error(message); }

private:
    DecompressReport& report_;
};

class ZipDecompressDelegate : public orvane::minizipcxx::UnzipDelegate {
public:
    explicit ZipDecompressDelegate(DecompressReport& report) : report_(report) {}
    void unzipProgress(double percent) override { report_.progress(percent); }
    bool unzipCheckInterrupt() override { return report_.interrupted(); }
    void unzipErrorMessage(const std::string& message) override { report_.error(message); }

private:
    DecompressReport& report_;
};

} // namespace

// Called from the manager's destructor. postProgress reads the pointer under the same mutex, so
// once detach returns no post can still reach the manager.
void ExtractionMailbox::detach()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    manager_ = nullptr;
}

void ExtractionMailbox::postProgress(int percent)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // Posted rather than called, so the event is handled on the manager's thread; Qt's event queue
    // takes ownership of the event.
    if (manager_)
        QCoreApplication::postEvent(manager_, new DecompressEvent(percent));
}

ExtractionOutcome runExtraction(const ExtractionJob& job)
{
    // Chosen before the cancel check, so an early stop reports the same code that the chosen
    // extractor gives when it is interrupted.
    const int interruptedCode = job.lzma ? kLzmaInterrupted : kZipInterrupted;
    ExtractionOutcome outcome;
    // A manager gone before the task started: nothing to extract for.
    if (*job.cancel) {
        outcome.code = interruptedCode;
        outcome.interrupted = true;
        return outcome;
    }
    const orvane::extractor_library* extractors = nullptr;
    try {
        extractors = &theExtractorLibrary();
    } catch (const orvane::on_demand_library_error& e) {
        // -1 is nonzero and comes with the load error's text, so onExtractionEnded reports it as a
        // DecompressError with that text.
        outcome.code = kNoExtractors;
        outcome.error = e.what();
        return outcome;
    }
    DecompressReport report(job);
    if (job.lzma) {
        LzmaDecompressDelegate delegate(report);
        outcome.code = extractors->extract_7z(delegate, job.archivePath, job.outputFolder);
    } else {
        ZipDecompressDelegate delegate(report);
        outcome.code = extractors->extract_zip(delegate, job.archivePath, job.outputFolder);
    }
    // An interruption is recognized only by its code. error() also sets the cancel flag, so a run
    // that failed may end with the interruption code and a non-empty error; the manager then
    // reports the error.
    outcome.interrupted = outcome.code == interruptedCode;
    outcome.error = report.firstError();
    return outcome;
}

} // namespace SoftwareUpdate
