// SoftwareUpdate::ManagerController: the manager's signals as windows.
#include "SoftwareUpdate/ManagerController.h"

#include "SoftwareUpdate/DownloadView.h"
#include "SoftwareUpdate/OvMessageBox.h"
#include "SoftwareUpdate/UpdateView.h"

#include "Base/PropertyBinding.h"
#include "Gui/Window.h"

#include "BrowserLinks.h"
#include "FailureBox.h"

#include <QCheckBox>
#include <QSpacerItem>

namespace SoftwareUpdate {
namespace {

// The periodic interval is 3 × 60 × 60 × 1000 = 10,800,000 ms, three hours between timer-driven
// checks. The first check comes after 10 × 1000 = 10,000 ms, ten seconds after construction. Both
// values fit easily in an int.
constexpr int kPeriodicCheckMs = 3 * 60 * 60 * 1000;
constexpr int kFirstCheckMs = 10 * 1000;
// This dynamic property is stored on each dialog, so a dialog that is shown again keeps the
// position it already has.
constexpr char kCenteredProperty[] = "isCenteredInActiveWindow";

// Places a dialog over the active window the first time only.
void centerInActiveWindow(QWidget* dialog)
{
    if (dialog->property(kCenteredProperty).toBool())
        return;
    // The dialog is marked only when centring reports success, so a call that returned false is
    // tried again on the dialog's next show.
    if (Gui::Window::centerInActiveWindow(dialog, false))
        dialog->setProperty(kCenteredProperty, true);
}

// The function-local static makes the registration run once per process. The queued connections
// below pass Patch and Manager::Error as signal arguments, and Qt must know those types to copy
// them into queued events.
void registerMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<SoftwareUpdate::Patch>("SoftwareUpdate::Patch");
        qRegisterMetaType<SoftwareUpdate::Manager::Error>();
        return true;
    }();
    (void)registered;
}

} // namespace

ManagerController::ManagerController(const QSharedPointer<Manager>& manager, const QString& siteUrl,
                                     const QString& supportMail, QObject* parent)
    : QObject(parent), manager_(manager), siteUrl_(siteUrl), supportMail_(supportMail), timer_(new QTimer(this))
{
    registerMetaTypes();
    Manager* m = manager_.data();
    // The handles are kept so the destructor can cut them explicitly. Connections marked queued
    // deliver results through the event loop after the emitting call returns. The progress signals
    // use the default connection type.
    connections_ = {
        connect(m, &Manager::stateChanged, this, &ManagerController::managerStateChanged),
        connect(m, &Manager::checkStarted, this, &ManagerController::managerCheckStarted, Qt::QueuedConnection),
        connect(m, &Manager::updateNotAvailable, this, &ManagerController::managerUpdateNotAvailable,
                Qt::QueuedConnection),
        connect(m, &Manager::updateAvailable, this, &ManagerController::managerUpdateAvailable, Qt::QueuedConnection),
        connect(m, &Manager::updateFailed, this, &ManagerController::managerUpdateFailed, Qt::QueuedConnection),
        connect(m, &Manager::downloadProgress, this, &ManagerController::managerDownloadProgress),
        connect(m, &Manager::downloadCompleted, this, &ManagerController::managerDownloadCompleted,
                Qt::QueuedConnection),
        connect(m, &Manager::extractProgress, this, &ManagerController::managerExtractProgress),
        connect(m, &Manager::extractCompleted, this, &ManagerController::managerExtractCompleted,
                Qt::QueuedConnection),
        connect(timer_, &QTimer::timeout, this, &ManagerController::timerTimeout),
    };
    // The repeating timer fires first only after three hours, so the single shot below supplies
    // the early check.
    timer_->start(kPeriodicCheckMs);
    // Holds its own reference: the check runs even if the controller went.
    const QSharedPointer<Manager> checked = manager_;
    // The lambda captures the shared pointer by value, which keeps the manager alive until the
    // shot fires. CoarseTimer allows the shot to fire slightly early or late.
    QTimer::singleShot(kFirstCheckMs, Qt::CoarseTimer, [checked] { checked->check(true); });
}

ManagerController::~ManagerController()
{
    // Cutting the connections first stops manager signals from reaching this object while its
    // views are being torn down.
    for (const QMetaObject::Connection& connection : qAsConst(connections_))
        disconnect(connection);
    timer_->stop();
    updateView_.reset();
    progressView_.reset();
}

void ManagerController::managerStateChanged() {}

void ManagerController::newProgressDialog()
{
    // Resetting deletes any previous progress dialog before its replacement exists. A repeated
    // check therefore never leaves two progress windows open.
    progressView_.reset(new DownloadView(true));
    connect(progressView_.data(), &DownloadView::cancelSelected, this, &ManagerController::viewCancelSelected);
}

void ManagerController::managerCheckStarted()
{
    newProgressDialog();
    progressView_->processCheckStarted();
    centerInActiveWindow(progressView_.data());
    progressView_->show();
}

void ManagerController::managerUpdateNotAvailable()
{
    // Both dialogs are removed before the modal box appears. showMessage blocks until the user
    // closes it.
    progressView_.reset();
    updateView_.reset();
    OvMessageBox::showMessage(
        tr("You're up-to-date!"),
        tr("%1 %2 is currently the newest version available.").arg(manager_->appName(), manager_->appVersion()),
        QString());
}

void ManagerController::managerUpdateAvailable(const Patch& patch)
{
    progressView_.reset();
    updateView_.reset(new UpdateView(manager_->appName(), manager_->appVersion(), patch));
    // For manual patches, or when auto-update is unavailable, the checkbox is hidden. Its spacer
    // shrinks to 5 × 0 so no empty gap remains.
    if (patch.isManual() || !manager_->isAutoUpdateAvailable()) {
        updateView_->autoUpdateBox()->hide();
        updateView_->autoUpdateBoxSpacer()->changeSize(5, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    } else {
        // The checkbox's checked state and the manager's autoUpdateEnabled property are bound both
        // ways. The controller keeps no pointer to the binding and passes the dialog as its final
        // argument.
        new Base::PropertyBinding(updateView_->autoUpdateBox(), QStringLiteral("checked"), manager_.data(),
                                  QStringLiteral("autoUpdateEnabled"), Base::PropertyBinding::TwoWay, nullptr,
                                  updateView_.data());
    }
    connect(updateView_.data(), &UpdateView::skipSelected, this, &ManagerController::viewSkipSelected);
    connect(updateView_.data(), &UpdateView::laterSelected, this, &ManagerController::viewLaterSelected);
    connect(updateView_.data(), &UpdateView::installSelected, this, &ManagerController::viewDownloadSelected);
    centerInActiveWindow(updateView_.data());
    updateView_->show();
}

void ManagerController::managerUpdateFailed(Manager::Error error, const QString& description)
{
    progressView_.reset();
    updateView_.reset();
    // A cancellation closes the dialogs without showing a failure box.
    if (error == Manager::CancelError)
        return;
    // For example, error value 3 with description "timeout" gives "error 3, timeout". An empty
    // description leaves just "error 3".
    QString details = QStringLiteral("error %1").arg(static_cast<int>(error));
    if (!description.isEmpty())
        details += QStringLiteral(", ") + description;
    FailureBox::show({tr("Can't automatically update application!"),
                      tr("Please download and install it manually from our site or contact us via %1."),
                      tr("Please download and install it manually from our site."), tr("View Site")},
                     details, siteUrl_, supportMail_);
}

void ManagerController::managerDownloadProgress(qlonglong received, qlonglong total)
{
    // Progress is shown only while a progress dialog exists. Signals that arrive after a reset are
    // dropped.
    if (progressView_)
        progressView_->processDownloadProgress(received, total);
}

void ManagerController::managerDownloadCompleted()
{
    if (progressView_)
        progressView_->processDownloadCompleted();
}

void ManagerController::managerExtractProgress(int completeness)
{
    if (progressView_)
        progressView_->processExtractProgress(completeness);
}

void ManagerController::managerExtractCompleted()
{
    if (progressView_)
        progressView_->processExtractCompleted();
}

void ManagerController::closeUpdateDialog()
{
    // Its own button's signal got us here: deleted once that has returned.
    if (updateView_) {
        updateView_->close();
        // take() releases ownership, and deleteLater defers deletion until control returns to the
        // event loop. Deleting at once would destroy the dialog while its button's click handler
        // is still on the stack.
        updateView_.take()->deleteLater();
    }
}

void ManagerController::viewSkipSelected()
{
    manager_->skip();
    closeUpdateDialog();
}

void ManagerController::viewLaterSelected()
{
    manager_->later();
    closeUpdateDialog();
}

void ManagerController::viewDownloadSelected(bool manual, const QString& manualUrl)
{
    if (updateView_)
        updateView_->close();
    // Any earlier progress dialog is discarded before the branch decides whether a new one is
    // needed.
    progressView_.reset();
    if (manual) {
        BrowserLinks::open(manualUrl);
    } else {
        newProgressDialog();
        connect(progressView_.data(), &DownloadView::installSelected, this, &ManagerController::viewInstallSelected);
        // Calling with 0 of 0 puts the fresh dialog into an initial download state before any real
        // progress arrives.
        progressView_->processDownloadProgress(0, 0);
        centerInActiveWindow(progressView_.data());
        progressView_->show();
        // The download starts only after the dialog is shown and connected, so the first progress
        // signals find it.
        manager_->download();
    }
    closeUpdateDialog();
}

void ManagerController::viewInstallSelected()
{
    // Called from the progress dialog's own button.
    if (progressView_)
        progressView_.take()->deleteLater();
    updateView_.reset();
    manager_->install();
}

void ManagerController::viewCancelSelected()
{
    manager_->cancel();
}

void ManagerController::timerTimeout()
{
    // Each timer tick repeats the same check call as the first single shot.
    manager_->check(true);
}

} // namespace SoftwareUpdate
