#pragma once
// orvane::lzmacxx::Decoder: unpacks a 7z update archive into a folder, on the
// caller's thread, reporting through a DecodeDelegate. Unix modes (without
// setuid, setgid and sticky bits) and symbolic links are restored; no entry
// is ever written outside the output folder.
//
//   struct Report : orvane::lzmacxx::DecodeDelegate { ... };
//   Report report;
//   int code = orvane::lzmacxx::Decoder::start(report, "/tmp/u/1.7z", "/tmp/u/out");
//
// Result codes (every failure but an interruption is reported once through
// decodeErrorMessage first):
//   0  every entry extracted (also for an archive without entries)
//   1  stopped: decodeCheckInterrupt returned true
//   2  archive not openable, headers not readable, an entry's data damaged
//      or not as long as the archive declares
//   3  a folder cannot be created, an entry's data cannot be written, or the
//      declared sizes do not fit into the free space with 100 MB left
//      (nothing written)
//   4  no memory for an entry's name
//   5  a file-system failure, an unsafe entry name, or a symbolic link that
//      cannot be made or would lead outside
#include <string>

namespace orvane::lzmacxx {

class DecodeDelegate {
public:
    virtual ~DecodeDelegate() = default;
    // Percent of the entries done, 0 to 100.
    virtual void decodeProgress(double percent) = 0;
    // True asks the decoder to stop after the current entry.
    virtual bool decodeCheckInterrupt() = 0;
    // One error text, UTF-8.
    virtual void decodeErrorMessage(const std::string& message) = 0;
};

class Decoder {
public:
    Decoder() = delete;
    // Both paths UTF-8; the output folder exists beforehand. Entries already
    // written stay after a failure: the caller removes the folder.
    static int start(DecodeDelegate& delegate, const std::string& archivePath, const std::string& outputFolder);
};

} // namespace orvane::lzmacxx
