// SoftwareUpdate::Installer: checks the target, swaps the application
// folder on the global thread pool, prepares the relaunch.
#include "SoftwareUpdate/Installer.h"

#include "FolderSwap.h"
#include "SoftwareUpdate/BundleLayout.h"
#include "SoftwareUpdate/Parameters.h"

#include "Base/Shell.h"
#include "Feedback/Analytics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QThread>
#include <QtConcurrent>

#include <atomic>
#include <csignal>
#include <memory>

#include <unistd.h>

namespace SoftwareUpdate {
namespace {

using orvane::severity;

// The task sleeps this long before touching anything and then reads the alive flag, so an
// Installer destroyed meanwhile gives up before the copy.
constexpr int kWaitBeforeCopyMs = 2000;
// Environment variable naming the step at which a test wants the process stopped.
constexpr char kStopVariable[] = "FRAMORY_INSTALLER_STOP";

// Lets a test kill the process at a known step.
void stopIfAsked(const char* step)
{
    // Compared as text with the step name. For example, the value "swapped" stops the process
    // right after the exchange. SIGSTOP suspends the process rather than ending it, so the test
    // can kill it at exactly that point.
    if (qgetenv(kStopVariable) == step)
        ::raise(SIGSTOP);
}

// Maps FolderSwap's steps to the names stopIfAsked compares; every step other than Copying is
// "swapped".
const char* stepName(FolderSwap::Step step)
{
    return step == FolderSwap::Step::Copying ? "copying" : "swapped";
}

QString eventLabel(const QString& text)
{
    return QStringLiteral("SoftwareUpdate::Installer: ") + text;
}

// pkexec gives root rights but not the user's display and session.
bool runsAsRootThroughPkexec()
{
    // Needs both an effective root user and the PKEXEC_UID variable that pkexec sets; root without
    // it still relaunches.
    return ::geteuid() == 0 && qEnvironmentVariableIsSet("PKEXEC_UID");
}

} // namespace

// Listens for quit so a prepared relaunch can run then when shellBehavior_ is CallOnQuit.
Installer::Installer(const QSharedPointer<Parameters>& parameters, const QString& installerGuid, QObject* parent)
    : QObject(parent), parameters_(parameters), installerGuid_(installerGuid)
{
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Installer::applicationAboutToQuit);
}

// Clearing the shared alive flag first tells a task still waiting in the pool that the Installer
// is gone. The task holds its own reference to the flag, so it can read it after this object is
// destroyed.
Installer::~Installer()
{
    *alive_ = false;
    disconnect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Installer::applicationAboutToQuit);
    if (shellBehavior_ == CallOnDestructor)
        runShellCommand();
}

// Checks the parameters and the target on the calling thread, and refuses on any problem, which
// also asks to quit. Otherwise it runs the swap on the global pool, and finish() handles the
// outcome back on this object's thread.
void Installer::install()
{
    log_.write(severity::info, QStringLiteral("install update requested"));
    Feedback::Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Started"));
    if (!parameters_->isInstall()) {
        refuse(QStringLiteral("no install parameter, quiting"));
        return;
    }
    const QString installPath = absoluteInstallPath();
    const QString source = BundleLayout::installedFolder(QCoreApplication::applicationDirPath());
    const QString problem = targetProblem(installPath, source);
    if (!problem.isEmpty()) {
        log_.write(severity::error, problem);
        refuse(QStringLiteral("invalid install parameter, quiting"));
        return;
    }
    emit started();

    // A child of the Installer, deleted once its result has been read; if the Installer is
    // destroyed first, finish never runs.
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcher<Outcome>::finished, this, [this, watcher] {
        watcher->deleteLater();
        finish(watcher->result());
    });
    // The task captures only copies (the shared flag, its own Log and the two paths) and never
    // this, since it may outlive the Installer.
    const std::shared_ptr<std::atomic<bool>> alive = alive_;
    const auto log = std::make_shared<Log>();
    // Waits, removes folders that interrupted swaps left beside the installation, then replaces
    // the folder. Failing to remove the leftovers only logs a warning.
    watcher->setFuture(QtConcurrent::run([alive, log, source, installPath]() -> Outcome {
        stopIfAsked("waiting");
        QThread::msleep(kWaitBeforeCopyMs);
        // Gives up without touching the installation when the Installer went away during the wait.
        if (!*alive)
            return {false, CancelError};
        log->write(severity::info, QStringLiteral("starting"));
        if (!FolderSwap::removeStaleSiblings(installPath))
            log->write(severity::warning, QStringLiteral("a folder of an interrupted update stays beside ") + installPath);
        log->write(severity::info, QStringLiteral("copying from "), source, QStringLiteral(" to "), installPath);
        QString error;
        const bool swapped = FolderSwap::replace(
            source, installPath, [](FolderSwap::Step step) { stopIfAsked(stepName(step)); }, &error);
        // A successful replace may still return text, e.g. when the old tree stayed beside the
        // installation; that case is logged as a warning, not as an error.
        if (!error.isEmpty())
            log->write(swapped ? severity::warning : severity::error, error);
        // The pair is success and error; the error part is read only when the first is false.
        return swapped ? Outcome{true, CancelError} : Outcome{false, CopyDirectoryError};
    }));
}

// Empty when no install path was given; targetProblem then refuses it.
QString Installer::absoluteInstallPath() const
{
    const QString path = parameters_->installPath();
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

// Empty when the target is acceptable. The target must be a real folder, not a link, and must hold
// a program named like the running executable. It must also differ from the folder the update runs
// from, compared by canonical paths, so a relative or linked spelling of that same folder is
// caught too.
QString Installer::targetProblem(const QString& target, const QString& source)
{
    const QFileInfo folder(target);
    if (target.isEmpty() || !folder.isDir() || folder.isSymLink())
        return QStringLiteral("no application folder at ") + target;
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (!QFileInfo(BundleLayout::executablePath(target, program)).isFile())
        return QStringLiteral("no program ") + program + QStringLiteral(" in ") + target;
    if (folder.canonicalFilePath() == QFileInfo(source).canonicalFilePath())
        return QStringLiteral("the update cannot replace its own folder ") + target;
    return QString();
}

// A refusal is logged, sent as a Failed event and ends with a quit request; failed() is not
// emitted for it.
void Installer::refuse(const QString& reason)
{
    log_.write(severity::error, reason);
    Feedback::Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Failed"), eventLabel(reason),
                                  boost::none, QVariantMap(), false);
    emit quitRequested();
}

// Both outcomes end with a quit request. On success, completed is emitted first and the relaunch
// is prepared only when the parameters don't ask for no launch.
void Installer::finish(const Outcome& outcome)
{
    if (!outcome.first) {
        fail(outcome.second);
        return;
    }
    log_.write(severity::info, QStringLiteral("completed"));
    Feedback::Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Completed"), QString(), boost::none,
                                  QVariantMap(), false);
    emit completed();
    if (!parameters_->isNoLaunch())
        prepareRelaunch(absoluteInstallPath());
    emit quitRequested();
}

// Only stores the command; runShellCommand starts it later, from the destructor or on quit as
// shellBehavior_ says. Under pkexec nothing is stored, so nothing is started.
void Installer::prepareRelaunch(const QString& installPath)
{
    const QString program = BundleLayout::executablePath(
        installPath, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    log_.write(severity::info, QStringLiteral("shell command init: path "), installPath,
               QStringLiteral(", absoluteFilePath "), program);
    if (runsAsRootThroughPkexec()) {
        log_.write(severity::warning, QStringLiteral("running as root: the updated application is not started"));
        return;
    }
    // The relaunched program gets a single argument: the updated option set to true.
    const QString option = QStringLiteral("--%1=").arg(Parameters::updatedParameter());
    command_ = program;
    arguments_ = QStringList{option + QStringLiteral("true")};
    log_.write(severity::info, QStringLiteral("shell command: \""), command_, QStringLiteral("\" "), option,
               QStringLiteral("\"true\""));
}

void Installer::fail(Error error)
{
    // The error's numeric value goes into both the log and the analytics label as "failed, code:
    // N".
    const QString text = QStringLiteral("failed, code: %1").arg(static_cast<int>(error));
    log_.write(severity::error, text);
    Feedback::Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Failed"), eventLabel(text), boost::none,
                                  QVariantMap(), false);
    emit failed(error);
    emit quitRequested();
}

// Runs the prepared relaunch on quit only when shellBehavior_ is CallOnQuit.
void Installer::applicationAboutToQuit()
{
    if (shellBehavior_ == CallOnQuit)
        runShellCommand();
}

// Runs at most once, because the command is cleared before starting. A quit followed by
// destruction, or any second call, does nothing. A start failure emits failed(ShellError) but
// requests no quit.
void Installer::runShellCommand()
{
    if (command_.isEmpty())
        return;
    const QString command = std::exchange(command_, QString());
    if (!Base::Shell::runApplication(command, arguments_, Base::Shell::Current, false))
        emit failed(ShellError);
}

} // namespace SoftwareUpdate
