// SoftwareUpdate::InstallerController: progress window and failure box.
#include "SoftwareUpdate/InstallerController.h"

#include "SoftwareUpdate/DownloadView.h"

#include "FailureBox.h"

namespace SoftwareUpdate {

// Only follows the installer's started, completed and failed signals; the installer's work is
// started elsewhere.
InstallerController::InstallerController(const QSharedPointer<Installer>& installer, const QString& siteUrl,
                                         const QString& supportMail, QObject* parent)
    : QObject(parent), installer_(installer), siteUrl_(siteUrl), supportMail_(supportMail)
{
    connect(installer_.data(), &Installer::started, this, &InstallerController::installerStarted);
    connect(installer_.data(), &Installer::completed, this, &InstallerController::installerCompleted);
    connect(installer_.data(), &Installer::failed, this, &InstallerController::installerFailed);
}

InstallerController::~InstallerController()
{
    // Drops every connection from the shared installer to this controller, since the installer may
    // outlive it.
    disconnect(installer_.data(), nullptr, this, nullptr);
}

void InstallerController::installerStarted()
{
    // A fresh view with cancel allowed, put straight into its installing state, where Cancel shows
    // but is disabled.
    progress_.reset(new DownloadView(true));
    progress_->processInstallStarted();
    progress_->show();
}

void InstallerController::installerCompleted()
{
    // Destroying the view closes it.
    progress_.reset();
}

void InstallerController::installerFailed(Installer::Error error)
{
    // The view closes in every failure case. CancelError ends there silently; any other error
    // opens the failure box with its number, as in "Error N".
    progress_.reset();
    if (error == Installer::CancelError)
        return;
    FailureBox::show({tr("Can't automatically update application!"),
                      tr("Please download and install it manually from our site or contact us via %1."),
                      tr("Please download and install it manually from our site."), tr("View Site")},
                     QStringLiteral("Error %1").arg(static_cast<int>(error)), siteUrl_, supportMail_);
}

} // namespace SoftwareUpdate
