// SoftwareUpdate::Manager: the switches, and no check.
#include "SoftwareUpdate/Manager.h"

#include "Base/Log.h"

namespace SoftwareUpdate {

Manager::Manager(const QString& appId, const QString& appName, const QString& appVersion, const QString& appcastUrl,
                 orvane::http::HttpApplicationContext&, const QSharedPointer<orvane::http::HttpRequestsPool>&,
                 QObject* parent)
    : QObject(parent), appId_(appId), appName_(appName), appVersion_(appVersion), appcastUrl_(appcastUrl)
{
}

void Manager::setAutoUpdateAvailable(bool available)
{
    if (autoUpdateAvailable_ == available)
        return;
    autoUpdateAvailable_ = available;
    emit autoUpdateAvailableChanged();
}

void Manager::setBetaAccessEnabled(bool enabled)
{
    if (betaAccessEnabled_ == enabled)
        return;
    betaAccessEnabled_ = enabled;
    emit betaAccessEnabledChanged();
}

void Manager::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}

void Manager::check(bool)
{
    Base::Log::info(QStringLiteral("SoftwareUpdate"), appcastUrl_.isEmpty()
                                                          ? QStringLiteral("no appcast configured, no update check")
                                                          : QStringLiteral("this build checks for no update"));
}

} // namespace SoftwareUpdate
