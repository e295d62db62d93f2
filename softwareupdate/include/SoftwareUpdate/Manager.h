#pragma once
// SoftwareUpdate::Manager: the updater, shared through QSharedPointer. This
// build reads no appcast: the manager stays in NoUpdateState, `check` does
// nothing and `quitRequested` is never emitted. The beta switch and the
// automatic-update switch are kept.
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace orvane::http {
class HttpApplicationContext;
class HttpRequestsPool;
} // namespace orvane::http

namespace SoftwareUpdate {

class Manager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString appId READ appId CONSTANT)
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString appVersion READ appVersion CONSTANT)
    Q_PROPERTY(bool autoUpdateAvailable READ isAutoUpdateAvailable WRITE setAutoUpdateAvailable NOTIFY
                   autoUpdateAvailableChanged)
    Q_PROPERTY(bool betaAccessEnabled READ isBetaAccessEnabled WRITE setBetaAccessEnabled NOTIFY
                   betaAccessEnabledChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum State {
        NoUpdateState = 0,
        CheckingState = 1,
        UpdateAvailableState = 2,
        DownloadingState = 3,
        ExtractingState = 4,
        ReadyState = 5,
        InstallingState = 6
    };
    Q_ENUM(State)

    Manager(const QString& appId, const QString& appName, const QString& appVersion, const QString& appcastUrl,
            orvane::http::HttpApplicationContext& context,
            const QSharedPointer<orvane::http::HttpRequestsPool>& pool, QObject* parent = nullptr);

    const QString& appId() const { return appId_; }
    const QString& appName() const { return appName_; }
    const QString& appVersion() const { return appVersion_; }
    const QString& appcastUrl() const { return appcastUrl_; }
    State state() const { return state_; }
    // Only tests move the stand-in out of NoUpdateState.
    void setState(State state);

    bool isAutoUpdateAvailable() const { return autoUpdateAvailable_; }
    void setAutoUpdateAvailable(bool available);
    bool isBetaAccessEnabled() const { return betaAccessEnabled_; }
    void setBetaAccessEnabled(bool enabled);

public slots:
    void check(bool silent = false);

signals:
    void autoUpdateAvailableChanged();
    void betaAccessEnabledChanged();
    void stateChanged();
    void quitRequested();

private:
    const QString appId_;
    const QString appName_;
    const QString appVersion_;
    const QString appcastUrl_;
    bool autoUpdateAvailable_ = true;
    bool betaAccessEnabled_ = false;
    State state_ = NoUpdateState;
};

} // namespace SoftwareUpdate
