#pragma once
// AppProcess: the program (or the start-up probe) started as a user would,
// with HOME and the XDG folders in a temporary folder shared by the launches
// of one test, offscreen, under LANG=C.UTF-8. Reads its output line by line
// and waits for a line with a deadline.
#include "support/temp_dir.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace framory::test {

class UserHome {
public:
    UserHome();
    // Also removes the single-instance blocks that killed launches left.
    ~UserHome();
    QString path() const;
    // The application's data folder (logs).
    QString dataFolder() const;
    QProcessEnvironment environment() const;

private:
    TempDir dir_;
};

class AppProcess {
public:
    AppProcess(const UserHome& home, const QString& program, const QStringList& arguments,
               const QStringList& extraEnvironment = {});
    ~AppProcess();

    // Waits until a line starting with `prefix` appeared; returns it, or a
    // null string when the process ended or the deadline passed first.
    QString waitForLine(const QString& prefix, int deadlineMs = 60000);
    // Waits for the end; the exit code, -1 when it crashed or did not end.
    int waitForExit(int deadlineMs = 60000);
    void kill();
    // Every line read so far.
    const QStringList& lines() const { return lines_; }

private:
    void readLines();

    QProcess process_;
    QStringList lines_;
    int scanned_ = 0;
};

} // namespace framory::test
