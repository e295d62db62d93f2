#pragma once
// Base::Linux::FatalSignalReport: writes a minimal report into the crash
// database when the process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or
// SIGABRT. Everything the handler needs is prepared when it is armed: the
// report file is open in <database>/new, its header text is rendered and the
// stack walker is loaded; the handler itself only writes, renames the file
// into <database>/pending and lets the signal end the process. A process that
// ends normally removes its unused file.
#include <QString>
#include <QStringList>

namespace Base::Linux {

class FatalSignalReport {
public:
    FatalSignalReport() = delete;
    // `header` lines go first into the report (annotations, attachments).
    // Arming again replaces the header and keeps the open file.
    static bool arm(const QString& newFolder, const QString& pendingFolder, const QStringList& header);
};

} // namespace Base::Linux
