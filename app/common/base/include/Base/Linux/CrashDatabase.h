#pragma once
// Base::Linux::CrashDatabase: the crash report folder.
//
//   <folder>/pending/    reports not yet handed on (a fatal-signal report lands here)
//   <folder>/completed/  reports handed on (uploaded by a crash handler)
//   <folder>/new/        the report file this process keeps open for its own crash
//   <folder>/settings    "uploads_enabled=0|1"
//
// Folders are made with mode 0700: reports name files and hold annotations.
#include <QString>

namespace Base::Linux {

class CrashDatabase {
public:
    // Null when the folder cannot be made.
    static CrashDatabase* initialize(const QString& folder);

    QString folder() const { return folder_; }
    QString pendingFolder() const;
    QString completedFolder() const;
    QString newFolder() const;

    int pendingReports() const;
    int completedReports() const;
    void setUploadsEnabled(bool enabled);
    bool uploadsEnabled() const;

private:
    explicit CrashDatabase(QString folder);
    QString folder_;
};

} // namespace Base::Linux
