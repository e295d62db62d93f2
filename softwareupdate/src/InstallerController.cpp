// SoftwareUpdate::InstallerController: keeps its installer, shows nothing.
#include "SoftwareUpdate/InstallerController.h"

#include "SoftwareUpdate/Installer.h"

namespace SoftwareUpdate {

InstallerController::InstallerController(const QSharedPointer<Installer>& installer, const QString& siteUrl,
                                         const QString& supportMail, QObject* parent)
    : QObject(parent), installer_(installer), siteUrl_(siteUrl), supportMail_(supportMail)
{
}

} // namespace SoftwareUpdate
