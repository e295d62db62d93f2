// SoftwareUpdate::ManagerController: keeps its manager, shows nothing.
#include "SoftwareUpdate/ManagerController.h"

#include "SoftwareUpdate/Manager.h"

namespace SoftwareUpdate {

ManagerController::ManagerController(const QSharedPointer<Manager>& manager, const QString& siteUrl,
                                     const QString& supportMail, QObject* parent)
    : QObject(parent), manager_(manager), siteUrl_(siteUrl), supportMail_(supportMail)
{
}

} // namespace SoftwareUpdate
