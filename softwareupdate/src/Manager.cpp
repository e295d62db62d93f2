// SoftwareUpdate::Manager: check, offer, download, extraction and hand-over.
#include "SoftwareUpdate/Manager.h"

#include "Extraction.h"
#include "FolderSwap.h"
#include "SoftwareUpdate/Appcast.h"
#include "SoftwareUpdate/BundleLayout.h"
#include "SoftwareUpdate/Parameters.h"

#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/Platform.h"
#include "Base/Shell.h"
#include "Feedback/Analytics.h"
#include "orvane/http/address_rules.h"
#include "orvane/http/http_downloader_multi.h"
#include "orvane/http/http_requests_pool.h"
#include "orvane/output_stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QThreadPool>
#include <QtConcurrent>

namespace SoftwareUpdate {
namespace {

namespace keys {
// Stored in the default QSettings: whether a silent check may download and hand over by itself; it
// is off when unset.
constexpr char autoUpdate[] = "SoftwareUpdate/autoUpdate";
// The version the user chose to skip; parse passes it to readAppcast, and later() clears it.
constexpr char skipVersion[] = "SoftwareUpdate/skipVersion";
} // namespace keys

// Subfolder of the application data location that holds archives and extraction folders;
// removeUpdateFolder deletes it whole.
constexpr char kUpdateFolderName[] = "SoftwareUpdate";
// The patch compression value that selects the 7z extractor; any other value means zip.
constexpr char kLzma[] = "lzma";

using orvane::severity;

// https anywhere; http only to this machine: for the appcast, the archive
// and every redirect on their way.
bool secureAddress(const QString& address)
{
    // Uses the same rule that secureRedirects applies to each redirect, so the appcast, the
    // archive and every hop between them are judged alike.
    return orvane::http::httpsOrLoopback(address.toStdString());
}

orvane::http::RedirectPolicy secureRedirects()
{
    // A policy that follows a redirect only when its target passes httpsOrLoopback.
    return orvane::http::redirectsPassing(orvane::http::httpsOrLoopback);
}

// 32 hexadecimal digits, either case.
bool md5Text(const QString& hash)
{
    // Compiled once and anchored at both ends, so a hash with spaces or extra characters is
    // refused.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return pattern.match(hash).hasMatch();
}

// toHex gives lowercase digits; the caller compares them with the appcast's value
// case-insensitively.
QString hexDigest(const std::vector<unsigned char>& digest)
{
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(digest.data()), static_cast<int>(digest.size())).toHex());
}

} // namespace

// Registers the signal types, reads the auto-update setting and sets the download context's
// redirect policy. It then clears anything an earlier run left in the update folder and starts
// removing interrupted swaps. The mailbox points at this manager until the destructor detaches it.
Manager::Manager(const QString& appId, const QString& appName, const QString& appVersion, const QString& appcastUrl,
                 orvane::http::HttpApplicationContext& context,
                 const QSharedPointer<orvane::http::HttpRequestsPool>& pool, QObject* parent)
    : QObject(parent), appId_(appId), appName_(appName), appVersion_(appVersion), appcastUrl_(appcastUrl),
      context_(context), platform_(Base::Platform::platform()), cancel_(std::make_shared<std::atomic_bool>(false)),
      mailbox_(std::make_shared<ExtractionMailbox>(this)), pool_(pool)
{
    // Registered so these types can travel through queued signal connections.
    qRegisterMetaType<Patch>("SoftwareUpdate::Patch");
    qRegisterMetaType<Error>("SoftwareUpdate::Manager::Error");
    log_.write(severity::info, QStringLiteral("appId="), appId_, QStringLiteral(", appName="), appName_,
               QStringLiteral(", appVersion="), appVersion_, QStringLiteral(", appCast="), appcastUrl_);
    autoUpdateEnabled_ = QSettings().value(QLatin1String(keys::autoUpdate), false).toBool();
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Manager::applicationAboutToQuit);
    // The archive's download runs on this copy of the context.
    context_.connectionSettings()->redirectPolicy = secureRedirects();
    // Whatever an earlier run left in the update folder goes.
    reset();
    removeInterruptedSwap();
}

void Manager::removeInterruptedSwap()
{
    // A swap killed midway leaves a hidden full copy beside the installation;
    // removing it may take a while, so not on the GUI thread.
    const QString installation = BundleLayout::installedFolder(QCoreApplication::applicationDirPath());
    // Fire and forget: the future is not kept, so nothing waits for it. The task captures only the
    // path and logs through a logger it makes itself, because the manager may be gone when it
    // runs.
    QtConcurrent::run(QThreadPool::globalInstance(), [installation] {
        if (!FolderSwap::removeStaleSiblings(installation))
            Base::Logger<SoftwareUpdateChannel, Manager>().write(
                severity::warning, QStringLiteral("a folder of an interrupted update stays beside "), installation);
    });
}

// Order matters. The cancel flag stops running extractions at their next poll. Detaching the
// mailbox makes their progress posts no-ops before this object goes. The downloader is cancelled
// before it is released.
Manager::~Manager()
{
    cancel_->store(true);
    mailbox_->detach();
    if (downloader_) {
        downloader_->Cancel();
        downloader_.reset();
    }
    disconnect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Manager::applicationAboutToQuit);
    // When shellBehavior_ is CallOnDestructor, a command prepared by commit runs now.
    if (shellBehavior_ == CallOnDestructor)
        runShellCommand();
}

// Accepts any path and reports success.
bool Manager::correctPermissions(const QString&)
{
    return true;
}

// Emits stateChanged only on a real change; the setters below follow the same rule for their own
// signals.
void Manager::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}

void Manager::setAutoUpdateAvailable(bool available)
{
    if (autoUpdateAvailable_ == available)
        return;
    autoUpdateAvailable_ = available;
    emit autoUpdateAvailableChanged();
}

void Manager::setAutoUpdateEnabled(bool enabled)
{
    if (autoUpdateEnabled_ == enabled)
        return;
    autoUpdateEnabled_ = enabled;
    // Stored only when the value changes.
    QSettings().setValue(QLatin1String(keys::autoUpdate), enabled);
    emit autoUpdateEnabledChanged();
}

void Manager::setBetaAccessEnabled(bool enabled)
{
    if (betaAccessEnabled_ == enabled)
        return;
    // Not stored; parse reads it at each check.
    betaAccessEnabled_ = enabled;
    emit betaAccessEnabledChanged();
}

QString Manager::tempDirectory()
{
    // Empty when the data location cannot be determined; download then fails with FileSystemError
    // and removeUpdateFolder does nothing.
    const QString data = Base::FileSystem::location(QStandardPaths::AppDataLocation, true, false);
    return data.isEmpty() ? QString() : QDir(data).filePath(QLatin1String(kUpdateFolderName));
}

// The running folder must be writable to prepare the update, and the
// installed folder's parent to swap the new folder in.
bool Manager::needAdmin() const
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    const QString installed = BundleLayout::installedFolder(executableFolder);
    // QFileInfo::path() gives the parent folder, e.g. /opt for an installed /opt/App, where the
    // swap creates its sibling copy.
    return !BundleLayout::canWrite(executableFolder) || !BundleLayout::canWrite(QFileInfo(installed).path());
}

// ---- check -----------------------------------------------------------------

void Manager::check(bool silent)
{
    // Runs only from an idle or offered state; during a check, download, extraction or install the
    // call is ignored.
    if (state_ != NoUpdateState && state_ != UpdateAvailableState)
        return;
    if (appcastUrl_.isEmpty()) {
        log_.write(severity::info, QStringLiteral("no appcast configured, no update check"));
        return;
    }
    // An insecure appcast address fails visibly only for a user-started check; a silent check just
    // logs it.
    if (!secureAddress(appcastUrl_)) {
        log_.write(severity::error, QStringLiteral("insecure appcast address, no update check: "), appcastUrl_);
        if (!silent)
            fail(NetworkError, QStringLiteral("insecure address"));
        return;
    }
    log_.write(severity::info, QStringLiteral("checking"));
    // A fresh flag for each check, so a cancel or reset from before doesn't cancel this run. Work
    // still running from earlier keeps its old flag, and the download and extraction that follow
    // use this one.
    cancel_ = std::make_shared<std::atomic_bool>(false);
    setState(CheckingState);
    if (!silent)
        emit checkStarted();

    orvane::http::HttpSimpleRequest request;
    request.url = appcastUrl_.toStdString();
    request.version = 11;
    request.redirectPolicy = secureRedirects();
    // The pool's answer is handed back to this object's thread through Base::Dispatch, where
    // onCheckReply runs.
    pool_->performRequest(request, true,
                          Base::Dispatch::executableInContextThread(
                              this, [this, silent](const orvane::http::HttpSimpleResponse& response) {
                                  onCheckReply(response, silent);
                              }));
}

void Manager::onCheckReply(const orvane::http::HttpSimpleResponse& response, bool silent)
{
    // A cancel during the check is reported as CancelError, even for a silent check.
    if (*cancel_) {
        log_.write(severity::error, QStringLiteral("check cancelled"));
        fail(CancelError, QString());
        return;
    }
    // The request pool's answers carry the opening's result apart: a 404
    // page is read to its end without a transfer error.
    const boost::system::error_code code =
        response.httpError && *response.httpError ? *response.httpError : response.error;
    // A silent check that fails resets quietly. A user's check fails with NetworkError and the
    // error's value as "code N".
    if (code) {
        log_.write(severity::error, QStringLiteral("check failed, error code: "), code.message());
        if (silent)
            reset();
        else
            fail(NetworkError, QStringLiteral("code %1").arg(code.value()));
        return;
    }
    parse(QByteArray::fromStdString(response.content), silent);
}

// The query is built from the settings at parse time, including the skipped version.
// installsByHandOnly is evaluated when readAppcast calls it, and it is true when the update needs
// admin rights that this process lacks.
void Manager::parse(const QByteArray& data, bool silent)
{
    log_.write(severity::info, QStringLiteral("parsing"));
    AppcastQuery query;
    query.silent = silent;
    query.appVersion = appVersion_;
    query.platform = platform_;
    query.betaAccessEnabled = betaAccessEnabled_;
    query.skipVersion = QSettings().value(QLatin1String(keys::skipVersion)).toString();
    query.installsByHandOnly = [this] { return needAdmin() && !Base::Shell::isAdmin(); };
    const AppcastResult result = readAppcast(data, query);
    switch (result.outcome) {
    case AppcastResult::NotWellFormed:
    case AppcastResult::Exception:
        // Malformed data is logged at trace level, cut to kMaxAppcastBytes. A well-formed appcast
        // without a channel is logged whole at info level.
        log_.write(severity::trace, QStringLiteral("xml data:\n"), QString::fromUtf8(data.left(kMaxAppcastBytes)));
        fail(ParseError, result.error);
        return;
    case AppcastResult::NoChannel:
        log_.write(severity::info, QStringLiteral("xml data:\n"), QString::fromUtf8(data));
        fail(ParseError, result.error);
        return;
    case AppcastResult::Found:
        log_.write(severity::info, QStringLiteral("update available"));
        patch_ = result.patch;
        setState(UpdateAvailableState);
        // Downloads by itself only for a silent check, with auto-update both available and
        // enabled, and a patch that isn't manual. In every other case the offer goes out through
        // updateAvailable.
        if (silent && autoUpdateAvailable_ && autoUpdateEnabled_ && !patch_.isManual())
            download(true);
        else
            emit updateAvailable(patch_);
        return;
    case AppcastResult::NothingNewer:
        log_.write(severity::info, QStringLiteral("no update available"));
        // A silent check that finds nothing newer emits no signal.
        setState(NoUpdateState);
        if (!silent)
            emit updateNotAvailable();
        return;
    }
}

// Needs an offered patch with a version. That version is stored so later checks pass it to
// readAppcast, then reset drops the patch and clears the update folder.
void Manager::skip()
{
    if (state_ != UpdateAvailableState || patch_.version().isEmpty())
        return;
    log_.write(severity::info, QStringLiteral("skipping"));
    QSettings().setValue(QLatin1String(keys::skipVersion), patch_.version());
    reset();
}

void Manager::later()
{
    if (state_ != UpdateAvailableState)
        return;
    log_.write(severity::info, QStringLiteral("later selected"));
    // Clears any skipped version, so the same release can be offered at the next check; the state
    // and the patch stay as they are.
    QSettings().setValue(QLatin1String(keys::skipVersion), QString());
}

// Sets the flag that the check reply, the progress forwarder and the extraction delegates read,
// and cancels a transfer at once. The state itself is left as it is here.
void Manager::cancel()
{
    cancel_->store(true);
    if (downloader_) {
        downloader_->Cancel();
        downloader_.reset();
    }
}

// ---- download ----------------------------------------------------------------

void Manager::download(bool silent)
{
    // Only from an offered patch.
    if (state_ != UpdateAvailableState)
        return;
    if (patch_.autoUrl().isEmpty()) {
        fail(AutoUrlError, QString());
        return;
    }
    // The archive address must be https, or http to this machine only; otherwise the download
    // fails as AutoUrlError.
    if (!secureAddress(patch_.autoUrl())) {
        log_.write(severity::error, QStringLiteral("insecure archive address: "), patch_.autoUrl());
        fail(AutoUrlError, QStringLiteral("insecure address"));
        return;
    }
    // Nothing is unpacked that was not checked against the appcast's digest.
    if (!md5Text(patch_.hash())) {
        fail(AutoUrlError, QStringLiteral("no expected hash"));
        return;
    }
    log_.write(severity::info, QStringLiteral("downloading"));
    setState(DownloadingState);
    // The state is already DownloadingState here; if the folder can't be made, fail() resets it to
    // NoUpdateState.
    const QString folder = tempDirectory();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        fail(FileSystemError, QStringLiteral("can't create directory"));
        return;
    }
    // A unique path inside the update folder; decompress later makes the extraction folder beside
    // it.
    archivePath_ = Base::FileSystem::generateUniqueFilePath(folder);
    log_.write(severity::info, QStringLiteral("update path "), archivePath_);

    // The file stream is wrapped so the MD5 is computed while the bytes are written, without
    // reading the file back.
    const boost::shared_ptr<orvane::HashOutputStream> stream = orvane::HashOutputStream::createMd5HashStream(
        orvane::http::CreateFileStream(QFile::encodeName(archivePath_).toStdString(), 0));
    // The QPointer and the generation travel with the handler, so the result can later be matched
    // against the manager and the current run.
    const QPointer<QObject> self(this);
    const unsigned generation = generation_;
    const QString expected = patch_.hash();
    // The handler runs on the transfer's thread and may outlive the manager.
    const auto log = std::make_shared<Base::Logger<SoftwareUpdateChannel, Manager>>();
    // Progress and pause events are ignored. Any ending event closes the stream first, so the file
    // is complete on disk before extraction, and only Completed has its digest compared.
    auto onEvent = [self, generation, stream, expected, silent, log](orvane::http::DownloadFileEvent event) {
        using orvane::http::DownloadFileEvent;
        if (event == DownloadFileEvent::Downloading || event == DownloadFileEvent::Paused)
            return;
        stream->close();
        bool matches = false;
        if (event == DownloadFileEvent::Completed) {
            const QString digest = hexDigest(stream->hash());
            log->write(severity::info, QStringLiteral("downloaded hash "), digest);
            log->write(severity::info, QStringLiteral("expected hash "), expected);
            // Case-insensitive, because the appcast may write uppercase digits while hexDigest
            // gives lowercase.
            matches = digest.compare(expected, Qt::CaseInsensitive) == 0;
        }
        // Only plain values go to the manager's thread; the stream and the log stay with the
        // handler.
        Base::Dispatch::executeInContextThread(self, [self, generation, event, matches, silent] {
            static_cast<Manager*>(self.data())->onTransferEnded(generation, event, matches, silent);
        });
    };
    // Runs on the manager's thread and drops progress once the cancel flag is set.
    auto onProgress = Base::Dispatch::executableInContextThread(this, [this](std::uint64_t received,
                                                                             std::uint64_t total) {
        if (!*cancel_)
            emit downloadProgress(static_cast<qlonglong>(received), static_cast<qlonglong>(total));
    });
    // If the downloader cannot be created, the download fails as NetworkError with "code unknown",
    // and no running work is counted.
    try {
        downloader_ = orvane::http::CreateDownloaderMulti(context_, patch_.autoUrl().toStdString(), {}, {}, stream,
                                                          onEvent, onProgress, 0, orvane::http::MaxUint64);
    } catch (const std::exception& e) {
        log_.write(severity::error, QStringLiteral("download failed to start: "), e.what());
        fail(NetworkError, QStringLiteral("code %1").arg(QStringLiteral("unknown")));
        return;
    }
    // Counted only once the downloader exists; onTransferEnded balances it.
    ++runningWork_;
}

// Decrements the work count before anything else, even for an old generation, so a pending folder
// removal can still happen. A result from a reset or failed run stops after that.
void Manager::onTransferEnded(unsigned generation, orvane::http::DownloadFileEvent event, bool hashMatches,
                              bool silent)
{
    using orvane::http::DownloadFileEvent;
    workEnded();
    if (generation != generation_)
        return;
    // Releases the finished downloader before the outcome is handled, which may start an
    // extraction or reset.
    downloader_.reset();
    switch (event) {
    case DownloadFileEvent::Completed:
        // A complete file whose MD5 differs is a failure; such an archive is never extracted.
        if (!hashMatches) {
            log_.write(severity::error, QStringLiteral("download failed, hash mismatch"));
            fail(NetworkError, QStringLiteral("hash mismatch"));
            return;
        }
        emit downloadCompleted();
        decompress(silent);
        return;
    case DownloadFileEvent::Failed:
        log_.write(severity::error, QStringLiteral("download failed, error code: unknown"));
        fail(NetworkError, QStringLiteral("code %1").arg(QStringLiteral("unknown")));
        return;
    case DownloadFileEvent::IoError:
        fail(FileSystemError, QStringLiteral("can't create patch file"));
        return;
    case DownloadFileEvent::Cancelled:
        log_.write(severity::error, QStringLiteral("download cancelled"));
        fail(CancelError, QString());
        return;
    // Any other event counts as a network failure.
    default:
        log_.write(severity::error, QStringLiteral("download failed, unknown event"));
        fail(NetworkError, QStringLiteral("unknown event received"));
        return;
    }
}

// ---- extraction --------------------------------------------------------------

void Manager::decompress(bool silent)
{
    // Fails with NoAdminRightsError, and extracts nothing, when the folders need admin rights that
    // this process lacks.
    log_.write(severity::info, QStringLiteral("extracting"));
    if (needAdmin() && !Base::Shell::isAdmin()) {
        fail(NoAdminRightsError, QString());
        return;
    }
    setState(ExtractingState);
    // Another unique path beside the archive, created as a folder for the extractor to write into.
    const QString outputFolder = Base::FileSystem::generateUniqueFilePath(QFileInfo(archivePath_).path());
    log_.write(severity::info, QStringLiteral("decompressDirectory: "), outputFolder);
    if (outputFolder.isEmpty() || !QDir().mkdir(outputFolder)) {
        fail(FileSystemError, QStringLiteral("can't create output directory"));
        return;
    }
    ExtractionJob job;
    job.archivePath = QFile::encodeName(QFileInfo(archivePath_).absoluteFilePath()).toStdString();
    job.outputFolder = QFile::encodeName(outputFolder).toStdString();
    job.lzma = patch_.compression() == QLatin1String(kLzma);
    job.silent = silent;
    // The job holds its own references to the current cancel flag and the mailbox, so both stay
    // valid for the task even after the manager is gone.
    job.cancel = cancel_;
    job.mailbox = mailbox_;
    // Counted before the task starts; onExtractionEnded balances it.
    ++runningWork_;
    const unsigned generation = generation_;
    // A child of the manager, so if the manager is destroyed first, the finished signal never
    // reaches onExtractionEnded.
    auto* watcher = new QFutureWatcher<ExtractionOutcome>(this);
    connect(watcher, &QFutureWatcher<ExtractionOutcome>::finished, this,
            [this, watcher, generation, outputFolder, silent] {
                const ExtractionOutcome outcome = watcher->result();
                watcher->deleteLater();
                onExtractionEnded(generation, outcome, outputFolder, silent);
            });
    watcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [job] { return runExtraction(job); }));
}

// Receives the progress events that the mailbox posts from the pool thread.
void Manager::customEvent(QEvent* event)
{
    // Progress posted just before a failure may arrive after it.
    if (event->type() == DecompressEvent::kType && state_ == ExtractingState)
        emit extractProgress(static_cast<DecompressEvent*>(event)->progress());
}

// Decrements the work count first; the result of an older generation stops there.
void Manager::onExtractionEnded(unsigned generation, const ExtractionOutcome& outcome, const QString& outputFolder,
                                bool silent)
{
    workEnded();
    if (generation != generation_)
        return;
    // For example, "zip code 3" for a zip extraction that returned 3.
    const QString codeText = QStringLiteral("%1 code %2")
                                 .arg(patch_.compression() == QLatin1String(kLzma) ? QStringLiteral("lzma")
                                                                                    : QStringLiteral("zip"))
                                 .arg(outcome.code);
    if (outcome.code != 0) {
        // One failure per extraction: the extractor's own text when it gave
        // one, the bare result code otherwise.
        if (!outcome.error.empty()) {
            log_.write(severity::error, QStringLiteral("extraction failed, "), codeText);
            fail(DecompressError, QString::fromStdString(outcome.error));
        } else if (outcome.interrupted) {
            // An interruption without error text is a cancel, reported with no description.
            fail(CancelError, QString());
        } else {
            fail(DecompressError, codeText);
        }
        return;
    }
    log_.write(severity::info, QStringLiteral("extract completed"));
    // Kept for install(). The folder lies inside the update folder, so a reset removes it.
    extractionFolder_ = outputFolder;
    setState(ReadyState);
    if (!silent)
        emit extractCompleted();
    // A silent run hands over at once with noLaunch set, so it never asks the application to quit.
    if (silent && state_ == ReadyState)
        commit(extractionFolder_, true);
}

// ---- hand-over ---------------------------------------------------------------

void Manager::install(bool noLaunch)
{
    // Ignored unless extraction has finished.
    if (state_ == ReadyState)
        commit(extractionFolder_, noLaunch);
}

// Starts nothing itself. It finds the new bundle in the extracted folder and prepares its
// executable with an --install argument that names the current installation. runShellCommand runs
// that command later, on quit or in the destructor.
void Manager::commit(const QString& folder, bool noLaunch)
{
    log_.write(severity::info, QStringLiteral("installing"));
    log_.write(severity::info, QStringLiteral("directory: "), folder);
    Feedback::Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Requested"),
                                  QStringLiteral("From %1 to %2")
                                      .arg(QCoreApplication::applicationVersion(), patch_.version()));
    setState(InstallingState);
    shellCommand_.clear();
    shellArguments_.clear();

    const QString installed = BundleLayout::installedFolder(QCoreApplication::applicationDirPath());
    const QDir extracted(folder);
    QString bundle;
    // The bundle may be named after appId or appName; appId is tried first.
    for (const QString& name : {appId_, appName_}) {
        if (extracted.exists(name + QLatin1String(BundleLayout::kBundleSuffix))) {
            bundle = name;
            break;
        }
    }
    QString quotedArguments;
    if (!bundle.isEmpty()) {
        // The executable is named after appId whichever name the folder has.
        shellCommand_ = BundleLayout::executablePath(
            extracted.absoluteFilePath(bundle + QLatin1String(BundleLayout::kBundleSuffix)), appId_);
        const QString install = QStringLiteral("--%1=").arg(Parameters::installParameter());
        // The argument list holds the path unquoted; only the logged copy in quotedArguments gets
        // quotes.
        shellArguments_ << install + installed;
        quotedArguments = install + QLatin1Char('"') + installed + QStringLiteral("\" ");
        if (noLaunch) {
            const QString noLaunchOption = QStringLiteral("--%1=").arg(Parameters::nolaunchParameter());
            shellArguments_ << noLaunchOption + QStringLiteral("true");
            quotedArguments += noLaunchOption + QStringLiteral("\"true\"");
        }
    }
    log_.write(severity::info, QStringLiteral("shell commands: "),
               shellCommand_.isEmpty() ? QString() : QLatin1Char('"') + shellCommand_ + QLatin1Char('"'),
               QStringLiteral(" "), quotedArguments);
    // With no known bundle in the archive the result is PatchFormatError, and the cleared command
    // means nothing runs later.
    if (shellCommand_.isEmpty()) {
        fail(PatchFormatError, QString());
        return;
    }
    // With launching, the application is asked to quit, which runs the command when shellBehavior_
    // is CallOnQuit; with noLaunch the application keeps running.
    if (!noLaunch)
        emit quitRequested();
}

void Manager::applicationAboutToQuit()
{
    if (shellBehavior_ == CallOnQuit)
        runShellCommand();
}

void Manager::runShellCommand()
{
    if (shellCommand_.isEmpty())
        return;
    // Asks for admin rights when the folders need them, judged again at the time of running.
    const Base::Shell::Privileges privileges = needAdmin() ? Base::Shell::Admin : Base::Shell::User;
    if (!Base::Shell::runApplication(shellCommand_, shellArguments_, privileges, false)) {
        shellCommand_.clear();
        // Clearing the command first keeps a later quit or the destructor from trying again;
        // fail() then resets the manager.
        fail(ShellError, QString());
    }
}

// ---- failure -----------------------------------------------------------------

void Manager::fail(Error error, const QString& description)
{
    // Every failure passes through here: it is logged, sent to analytics, then reset() runs before
    // updateFailed, so receivers already see NoUpdateState.
    log_.write(severity::error, QStringLiteral("failed, error: "), static_cast<int>(error),
               QStringLiteral(", description: "), description);
    Feedback::Analytics::addEvent(QStringLiteral("Update"), QStringLiteral("Failed"),
                                  QStringLiteral("SoftwareUpdate::Manager: failed, error: %1, description: %2")
                                      .arg(static_cast<int>(error))
                                      .arg(description));
    reset();
    emit updateFailed(error, description);
}

void Manager::reset()
{
    // Cancelling the shared flag stops a running extraction at its next poll.
    cancel_->store(true);
    // Results that carry the old generation are dropped by onTransferEnded and onExtractionEnded.
    ++generation_;
    if (downloader_) {
        downloader_->Cancel();
        downloader_.reset();
    }
    // The patch is dropped, so skip() and download() do nothing until the next check offers one.
    patch_ = Patch();
    setState(NoUpdateState);
    // A transfer or an extraction still ending writes into the folder: it
    // goes when the last of them has ended.
    if (runningWork_ > 0)
        folderRemovalPending_ = true;
    else
        removeUpdateFolder();
}

void Manager::workEnded()
{
    // Example: a reset during an extraction leaves runningWork_ at 1 with the removal pending.
    // When the extraction ends the count reaches 0 and the folder goes, unless a download or
    // extraction has begun meanwhile.
    if (--runningWork_ > 0 || !folderRemovalPending_)
        return;
    folderRemovalPending_ = false;
    // Only while no new release is on its way into the folder.
    if (state_ == NoUpdateState || state_ == CheckingState || state_ == UpdateAvailableState)
        removeUpdateFolder();
}

void Manager::removeUpdateFolder()
{
    // Removes the whole update folder when it exists, including every archive and extraction
    // folder in it.
    const QString folder = tempDirectory();
    if (!folder.isEmpty() && QFileInfo::exists(folder))
        Base::FileSystem::remove(folder);
}

} // namespace SoftwareUpdate
