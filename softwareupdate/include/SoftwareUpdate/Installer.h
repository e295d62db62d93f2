#pragma once
// SoftwareUpdate::Installer: the installer run of a downloaded update. The
// process runs from the new application folder; `install` waits 2 s, puts a
// copy of that folder in place of the installed one given by "suinstall"
// (an exchange, so the installation is never half new), prepares the start
// of the installed program with "suupdated" and asks the process to quit.
// The program starts when the installer is destroyed.
//
// FRAMORY_INSTALLER_STOP=waiting|copying|swapped stops the process with
// SIGSTOP at that step, so that tests can kill it there.
#include "SoftwareUpdate/LogChannel.h"

#include "Base/Logger.h"

#include <QObject>
#include <QPair>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace SoftwareUpdate {

class Parameters;

class Installer : public QObject {
    Q_OBJECT
public:
    enum Error { CancelError = 0, RemoveDirectoryError = 1, CopyDirectoryError = 2, ShellError = 3 };
    Q_ENUM(Error)
    enum ShellBehavior { CallOnDestructor = 0, CallOnQuit = 1 };
    Q_ENUM(ShellBehavior)

    Installer(const QSharedPointer<Parameters>& parameters, const QString& installerGuid, QObject* parent = nullptr);
    ~Installer() override;

    ShellBehavior shellBehavior() const { return shellBehavior_; }
    void setShellBehavior(ShellBehavior behavior) { shellBehavior_ = behavior; }
    void runShellCommand();

signals:
    void started();
    void completed();
    void failed(SoftwareUpdate::Installer::Error error);
    void quitRequested();

public slots:
    void install();

protected slots:
    void applicationAboutToQuit();

protected:
    void fail(Error error);

private:
    using Log = Base::Logger<SoftwareUpdateChannel, Installer>;
    // Success, and the error when it failed.
    using Outcome = QPair<bool, Error>;

    // The end of `install` when the process cannot install (no or no
    // usable "suinstall").
    void refuse(const QString& reason);
    // "suinstall" as an absolute path; empty when it is empty.
    QString absoluteInstallPath() const;
    // Why `target` cannot be replaced by `source`; empty when it can.
    static QString targetProblem(const QString& target, const QString& source);
    void finish(const Outcome& outcome);
    void prepareRelaunch(const QString& installPath);

    const QSharedPointer<Parameters> parameters_;
    const QString installerGuid_;
    ShellBehavior shellBehavior_ = CallOnDestructor;
    QString command_;
    QStringList arguments_;
    // Read by the copy task: the installer went while it waited.
    const std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    Log log_;
};

} // namespace SoftwareUpdate
