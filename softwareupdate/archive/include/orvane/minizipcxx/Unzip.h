#pragma once
// orvane::minizipcxx::Unzip: unpacks a zip update archive into a folder, on
// the caller's thread, reporting through an UnzipDelegate. Unix modes
// (without setuid, setgid and sticky bits) are restored; a symbolic-link
// entry becomes an ordinary file holding the link's target text. No entry is
// ever written outside the output folder.
//
// Result codes:
//   0  every entry extracted (also for an archive without entries)
//   1  an unsafe entry name, or another failure while handling an entry
//      (reported)
//   2  a minizip call failed, an entry's data is damaged or is not as long
//      as the archive declares (reported)
//   3  a folder or an output file cannot be created (reported)
//   4  the file is no zip archive (not reported)
//   5  stopped: unzipCheckInterrupt returned true (not reported)
//   6  an output file cannot be written, or the declared sizes do not fit
//      into the free space with 100 MB left (reported, nothing written)
#include <string>

namespace orvane::minizipcxx {

class UnzipDelegate {
public:
    virtual ~UnzipDelegate() = default;
    // Percent of the entries done, 0 to 100.
    virtual void unzipProgress(double percent) = 0;
    // True asks the extractor to stop after the current entry.
    virtual bool unzipCheckInterrupt() = 0;
    // One error text, UTF-8.
    virtual void unzipErrorMessage(const std::string& message) = 0;
};

class Unzip {
public:
    Unzip() = delete;
    // Both paths UTF-8; the output folder exists beforehand. Entries already
    // written stay after a failure: the caller removes the folder.
    static int start(UnzipDelegate& delegate, const std::string& archivePath, const std::string& outputFolder);
};

} // namespace orvane::minizipcxx
