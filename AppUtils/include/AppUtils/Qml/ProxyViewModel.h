#pragma once
// AppUtils::Qml::ProxyViewModel: a user-defined network proxy in the HTTP
// client's own form, and whether a usable one is defined and switched on.
// The edit form is its SetupProxyViewModel: resetSetup() fills it from the
// settings, setup() applies it.
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <memory>

namespace orvane::http {
struct HttpProxySettings;
}

namespace AppUtils::Qml {

class SetupProxyViewModel;

class ProxyViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppUtils::Qml::SetupProxyViewModel* setupProxyViewModel READ setupProxyViewModel CONSTANT)
    Q_PROPERTY(bool proxyDefined READ isProxyDefined NOTIFY proxyDefinedChanged)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY proxyEnabledChanged)
    Q_PROPERTY(ProxyType proxyType READ proxyType NOTIFY proxyChanged)
    Q_PROPERTY(QString host READ host NOTIFY proxyChanged)
    Q_PROPERTY(QString port READ port NOTIFY proxyChanged)
    Q_PROPERTY(QString login READ login NOTIFY proxyChanged)
    Q_PROPERTY(QString password READ password NOTIFY proxyChanged)

public:
    enum ProxyType { AutoDetect = -1, HTTP = 0, HTTPS = 1, SOCKS4 = 2, SOCKS5 = 3 };
    Q_ENUM(ProxyType)

    // The HTTP client's defaults, switched off.
    ProxyViewModel();
    ~ProxyViewModel() override;

    SetupProxyViewModel* setupProxyViewModel() const { return setup_.get(); }

    // Address set, a port number and login and password both set or both empty.
    bool isProxyDefined() const;
    // The stored flag, and only with an address.
    bool isEnabled() const;
    void setEnabled(bool enabled);
    ProxyType proxyType() const;
    QString host() const;
    // The port number; empty for a service name or anything above 65535.
    QString port() const;
    QString login() const;
    QString password() const;

    orvane::http::HttpProxySettings proxySettings() const;
    // Settings equal but for the enabled flag change nothing.
    void setProxySettings(const orvane::http::HttpProxySettings& settings);

    // Applies the form; the proxy is switched on when it is defined.
    Q_INVOKABLE void setup();
    // Fills the form from the settings.
    Q_INVOKABLE void resetSetup();
    // Back to the HTTP client's defaults.
    Q_INVOKABLE void resetProxyValues();

    // Installs the proxy for Qt's own network classes; null installs none.
    static void setApplicationProxy(const QSharedPointer<ProxyViewModel>& proxy);

signals:
    void proxyDefinedChanged();
    void proxyEnabledChanged();
    void proxyChanged();

private:
    std::unique_ptr<orvane::http::HttpProxySettings> settings_;
    std::unique_ptr<SetupProxyViewModel> setup_;
};

} // namespace AppUtils::Qml

Q_DECLARE_METATYPE(AppUtils::Qml::ProxyViewModel::ProxyType)
