#pragma once
// Base::Linux::FatalSignalReport: writes a minimal report into the crash
// database when the process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or
// SIGABRT. Everything the handler needs is prepared when it is armed: the
// report's paths in <database>/new and <database>/pending, its header text
// and the stack walker; the handler itself only makes the file, writes it,
// renames it into <database>/pending and lets the signal end the process. A
// run without a crash leaves no file.
#include <QString>
#include <QStringList>

namespace Base::Linux {

class FatalSignalReport {
public:
    FatalSignalReport() = delete;
    // `header` lines go first into the report (annotations, attachments).
    // Arming again replaces the header and keeps the paths. False when the
    // report could not be written there.
    static bool arm(const QString& newFolder, const QString& pendingFolder, const QStringList& header);
};

} // namespace Base::Linux
