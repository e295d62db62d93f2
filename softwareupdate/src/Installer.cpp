// SoftwareUpdate::Installer: installs nothing, quits.
#include "SoftwareUpdate/Installer.h"

#include "Base/Log.h"
#include "SoftwareUpdate/Parameters.h"

namespace SoftwareUpdate {

Installer::Installer(const QSharedPointer<Parameters>& parameters, const QString& installerGuid, QObject* parent)
    : QObject(parent), parameters_(parameters), installerGuid_(installerGuid)
{
}

void Installer::install()
{
    Base::Log::info(QStringLiteral("SoftwareUpdate"), QStringLiteral("this build installs no update, quitting"));
    emit quitRequested();
}

} // namespace SoftwareUpdate
