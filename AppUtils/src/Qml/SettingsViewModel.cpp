// AppUtils::Qml::SettingsViewModel.
#include "AppUtils/Qml/SettingsViewModel.h"

#include "SoftwareUpdate/Manager.h"

#include <QSettings>

namespace AppUtils::Qml {
namespace {
// setBetaAccessEnabled writes this key and Restorer reads it.
constexpr char betaAccessKey[] = "Settings/betaAccessEnabled";
}

SettingsViewModel::Restorer::Restorer(QSettings& settings, SettingsViewModel& viewModel)
{
    // The work happens in the constructor. It applies the stored value, false when absent, to the
    // manager and emits no change signal. Without a manager it does nothing.
    if (viewModel.updateManager_)
        viewModel.updateManager_->setBetaAccessEnabled(settings.value(QLatin1String(betaAccessKey), false).toBool());
}

SettingsViewModel::Restorer::~Restorer() = default;

SettingsViewModel::SettingsViewModel(const QSharedPointer<SoftwareUpdate::Manager>& updateManager)
    : updateManager_(updateManager)
{
}

SettingsViewModel::~SettingsViewModel() = default;

bool SettingsViewModel::betaAccessEnabled() const
{
    return updateManager_ && updateManager_->isBetaAccessEnabled();
}

void SettingsViewModel::setBetaAccessEnabled(bool enabled)
{
    if (!updateManager_ || enabled == betaAccessEnabled())
        return;
    updateManager_->setBetaAccessEnabled(enabled);
    emit betaAccessEnabledChanged();
    // The value stored is the one the manager reports after the change, not the one requested.
    QSettings().setValue(QLatin1String(betaAccessKey), updateManager_->isBetaAccessEnabled());
}

void SettingsViewModel::restore()
{
    QSettings settings;
    // The returned Restorer is dropped at once, since its constructor has already applied the
    // setting.
    cascadeRestore(settings);
}

std::unique_ptr<SettingsViewModel::Restorer> SettingsViewModel::cascadeRestore(QSettings& settings)
{
    return std::make_unique<Restorer>(settings, *this);
}

} // namespace AppUtils::Qml
