#pragma once
// AppUtils::Qml::SettingsViewModel: base of a product's settings view model:
// the updater's beta-access switch, kept in "Settings/betaAccessEnabled", and
// the chained restore. A derived view model derives its Restorer from its
// base's and returns it from cascadeRestore, so the base level is read first:
//
//     struct Restorer : AppUtils::Qml::SettingsViewModel::Restorer {
//         Restorer(QSettings& s, Settings& vm) : SettingsViewModel::Restorer(s, vm) { /* own keys */ }
//     };
#include <QObject>
#include <QSharedPointer>

#include <memory>

class QSettings;

namespace SoftwareUpdate {
class Manager;
}

namespace AppUtils::Qml {

class SettingsViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool betaAccessEnabled READ betaAccessEnabled WRITE setBetaAccessEnabled NOTIFY
                   betaAccessEnabledChanged)
public:
    class Restorer {
    public:
        // Reads the stored beta flag (false when absent) into the updater.
        Restorer(QSettings& settings, SettingsViewModel& viewModel);
        virtual ~Restorer();
    };

    explicit SettingsViewModel(const QSharedPointer<SoftwareUpdate::Manager>& updateManager);
    ~SettingsViewModel() override;

    bool betaAccessEnabled() const;
    // A new value goes to the updater and, from there, into the settings.
    void setBetaAccessEnabled(bool enabled);

    // Reads every level's stored values; derived view models call it once
    // from their constructor.
    void restore();

signals:
    void betaAccessEnabledChanged();

protected:
    virtual std::unique_ptr<Restorer> cascadeRestore(QSettings& settings);
    const QSharedPointer<SoftwareUpdate::Manager>& updateManager() const { return updateManager_; }

private:
    QSharedPointer<SoftwareUpdate::Manager> updateManager_;
};

} // namespace AppUtils::Qml
