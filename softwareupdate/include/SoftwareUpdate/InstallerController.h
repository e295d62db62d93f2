#pragma once
// SoftwareUpdate::InstallerController: the windows of an installer run: the
// "Installing..." progress window while the installer works, and a message
// box that sends the user to the maker's site when it failed.
#include "SoftwareUpdate/Installer.h"

#include <QObject>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>

namespace SoftwareUpdate {

class DownloadView;

class InstallerController : public QObject {
    Q_OBJECT
public:
    InstallerController(const QSharedPointer<Installer>& installer, const QString& siteUrl,
                        const QString& supportMail, QObject* parent = nullptr);
    ~InstallerController() override;

protected slots:
    void installerStarted();
    void installerCompleted();
    void installerFailed(SoftwareUpdate::Installer::Error error);

private:
    const QSharedPointer<Installer> installer_;
    const QString siteUrl_;
    const QString supportMail_;
    QScopedPointer<DownloadView> progress_;
};

} // namespace SoftwareUpdate
