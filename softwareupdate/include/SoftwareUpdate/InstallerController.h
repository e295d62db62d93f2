#pragma once
// SoftwareUpdate::InstallerController: would show the installer's progress
// and failures; this build's installer has none to show.
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace SoftwareUpdate {

class Installer;

class InstallerController : public QObject {
    Q_OBJECT
public:
    InstallerController(const QSharedPointer<Installer>& installer, const QString& siteUrl,
                        const QString& supportMail, QObject* parent = nullptr);

private:
    const QSharedPointer<Installer> installer_;
    const QString siteUrl_;
    const QString supportMail_;
};

} // namespace SoftwareUpdate
