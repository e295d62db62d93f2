#pragma once
// SoftwareUpdate::Manager: the updater's engine, on the GUI thread, shared
// through QSharedPointer. It checks the appcast for a newer release, downloads
// its archive (verified against the appcast's MD5 before anything is
// unpacked), extracts it on Qt's global thread pool and prepares the
// hand-over: the new application folder's executable started with
// --suinstall=<installed folder> when the manager is destroyed (or at quit).
//
// Quiet by default: with no appcast address `check` only logs. Appcast and
// archive addresses must be https, or http to the loopback address, and so
// must every redirect on their way.
//
//   manager->check(false);   // checkStarted, then updateAvailable(patch) or updateNotAvailable
//   manager->download();     // downloadProgress..., downloadCompleted, extractProgress..., extractCompleted
//   manager->install();      // quitRequested; the new folder takes over at destruction
//
// Every failure emits updateFailed(error, description) once and resets the
// manager: nothing offered, NoUpdateState, the update folder removed once
// no transfer or extraction still writes into it.
#include "Base/Logger.h"
#include "SoftwareUpdate/Patch.h"
#include "SoftwareUpdate/LogChannel.h"
#include "orvane/http/http_context.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <boost/shared_ptr.hpp>

#include <atomic>
#include <memory>

namespace orvane::http {
class HttpRequestsPool;
class HttpDownloaderMulti;
struct HttpSimpleResponse;
enum class DownloadFileEvent;
} // namespace orvane::http

namespace SoftwareUpdate {

class ExtractionMailbox;
struct ExtractionOutcome;

class Manager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString appId READ appId CONSTANT)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(bool autoUpdateAvailable READ isAutoUpdateAvailable WRITE setAutoUpdateAvailable NOTIFY
                   autoUpdateAvailableChanged)
    Q_PROPERTY(bool autoUpdateEnabled READ isAutoUpdateEnabled WRITE setAutoUpdateEnabled NOTIFY
                   autoUpdateEnabledChanged)
    Q_PROPERTY(bool betaAccessEnabled READ isBetaAccessEnabled WRITE setBetaAccessEnabled NOTIFY
                   betaAccessEnabledChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum State {
        NoUpdateState = 0,
        CheckingState = 1,
        UpdateAvailableState = 2,
        DownloadingState = 3,
        ExtractingState = 4,
        ReadyState = 5,
        InstallingState = 6
    };
    Q_ENUM(State)

    enum Error {
        CancelError = 0,
        NetworkError = 1,
        ParseError = 2,
        AutoUrlError = 3,
        FileSystemError = 4,
        DecompressError = 5,
        NoAdminRightsError = 6,
        CorrectPermissionsError = 7,
        ShellError = 8,
        PatchFormatError = 9
    };
    Q_ENUM(Error)

    enum ShellBehavior { CallOnDestructor = 0, CallOnQuit = 1 };
    Q_ENUM(ShellBehavior)

    Manager(const QString& appId, const QString& appName, const QString& appVersion, const QString& appcastUrl,
            orvane::http::HttpApplicationContext& context,
            const QSharedPointer<orvane::http::HttpRequestsPool>& pool, QObject* parent = nullptr);
    ~Manager() override;

    const QString& appId() const { return appId_; }
    const QString& appName() const { return appName_; }
    const QString& appVersion() const { return appVersion_; }
    const QString& appcastUrl() const { return appcastUrl_; }
    const QString& platform() const { return platform_; }
    void setPlatform(const QString& platform) { platform_ = platform; }
    State state() const { return state_; }
    void setState(State state);
    ShellBehavior shellBehavior() const { return shellBehavior_; }
    void setShellBehavior(ShellBehavior behavior) { shellBehavior_ = behavior; }
    const Patch& patch() const { return patch_; }

    bool isAutoUpdateAvailable() const { return autoUpdateAvailable_; }
    void setAutoUpdateAvailable(bool available);
    bool isAutoUpdateEnabled() const { return autoUpdateEnabled_; }
    // Stored in "SoftwareUpdate/autoUpdate".
    void setAutoUpdateEnabled(bool enabled);
    bool isBetaAccessEnabled() const { return betaAccessEnabled_; }
    void setBetaAccessEnabled(bool enabled);

    // Always true here: nothing in a Linux application folder needs fixing.
    static bool correctPermissions(const QString& path);

public slots:
    // In NoUpdateState or UpdateAvailableState only. A silent check reports
    // no failure to reach the appcast, honours the skipped version and, with
    // automatic updates available and enabled, goes on to download, extract
    // and prepare the hand-over without asking.
    void check(bool silent = false);
    // The offered version is not offered again by silent checks.
    void skip();
    // Forgets a skipped version; the release stays offered.
    void later();
    // In UpdateAvailableState only.
    void download(bool silent = false);
    // In ReadyState only: prepares the hand-over and asks the application
    // to quit (not with noLaunch, which also keeps the new version from
    // being started).
    void install(bool noLaunch = false);
    // Ends the running check, transfer or extraction with CancelError.
    void cancel();

protected slots:
    void applicationAboutToQuit();

signals:
    void autoUpdateAvailableChanged();
    void autoUpdateEnabledChanged();
    void betaAccessEnabledChanged();
    void stateChanged();
    void checkStarted();
    void updateNotAvailable();
    void updateAvailable(const SoftwareUpdate::Patch& patch);
    void updateFailed(SoftwareUpdate::Manager::Error error, const QString& description);
    void downloadProgress(qlonglong received, qlonglong total);
    void downloadCompleted();
    void extractProgress(int completeness);
    void extractCompleted();
    void quitRequested();

protected:
    void customEvent(QEvent* event) override;

private:
    void parse(const QByteArray& data, bool silent);
    void onCheckReply(const orvane::http::HttpSimpleResponse& response, bool silent);
    void onTransferEnded(unsigned generation, orvane::http::DownloadFileEvent event, bool hashMatches, bool silent);
    void decompress(bool silent);
    void onExtractionEnded(unsigned generation, const ExtractionOutcome& outcome, const QString& outputFolder,
                           bool silent);
    void commit(const QString& folder, bool noLaunch);
    void runShellCommand();
    void fail(Error error, const QString& description);
    void reset();
    // One transfer or extraction less still writes into the update folder.
    void workEnded();
    void removeUpdateFolder();
    // Starts removing what an interrupted installer run left beside the
    // installation.
    static void removeInterruptedSwap();
    bool needAdmin() const;
    static QString tempDirectory();

    const QString appId_;
    const QString appName_;
    const QString appVersion_;
    const QString appcastUrl_;
    orvane::http::HttpApplicationContext context_;
    boost::shared_ptr<orvane::http::HttpDownloaderMulti> downloader_;
    QString platform_;
    bool autoUpdateAvailable_ = true;
    bool autoUpdateEnabled_ = false;
    bool betaAccessEnabled_ = false;
    State state_ = NoUpdateState;
    ShellBehavior shellBehavior_ = CallOnDestructor;
    Patch patch_;
    QString archivePath_;
    QString extractionFolder_;
    // The new folder's executable and its installer-run options.
    QString shellCommand_;
    QStringList shellArguments_;
    // Set by cancel, reset and the destructor; a check starts a fresh one,
    // so a task still ending keeps seeing its own set.
    std::shared_ptr<std::atomic_bool> cancel_;
    // Where extraction tasks post their progress while the manager lives.
    std::shared_ptr<ExtractionMailbox> mailbox_;
    // Counts the resets: a transfer or extraction of an earlier generation
    // ends without acting on the manager.
    unsigned generation_ = 0;
    int runningWork_ = 0;
    bool folderRemovalPending_ = false;
    const QSharedPointer<orvane::http::HttpRequestsPool> pool_;
    Base::Logger<SoftwareUpdateChannel, Manager> log_;
};

} // namespace SoftwareUpdate
