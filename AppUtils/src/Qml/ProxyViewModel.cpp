// AppUtils::Qml::ProxyViewModel: proxy settings view model.
#include "AppUtils/Qml/ProxyViewModel.h"

#include "AppUtils/Qml/SetupProxyViewModel.h"
#include "Gui/ComboBoxItemData.h"
#include "Gui/ListModelWithIndex.h"
#include "orvane/http/http_context.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QtGlobal>

namespace AppUtils::Qml {
namespace {

using orvane::http::HttpProxySettings;

// The form's choices, in their order.
const ProxyViewModel::ProxyType kFormTypes[] = {ProxyViewModel::HTTPS, ProxyViewModel::SOCKS5,
                                                ProxyViewModel::HTTP};

// QString::fromStdString decodes the bytes as UTF-8.
QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

// A new model starts disabled with an empty address, so isEnabled reads false.
ProxyViewModel::ProxyViewModel()
    : settings_(std::make_unique<HttpProxySettings>())
    , setup_(std::make_unique<SetupProxyViewModel>())
{
    settings_->enabled = false;
    qRegisterMetaType<ProxyType>("AppUtils::Qml::ProxyViewModel::ProxyType");
}

ProxyViewModel::~ProxyViewModel() = default;

ProxyViewModel::ProxyType ProxyViewModel::proxyType() const
{
    const int type = static_cast<int>(settings_->type);
    // The settings' type is taken as the same number in this enum. Values from HTTP to SOCKS5 pass
    // through; anything else reads as AutoDetect.
    return type >= HTTP && type <= SOCKS5 ? static_cast<ProxyType>(type) : AutoDetect;
}

QString ProxyViewModel::host() const
{
    return fromUtf8(settings_->address);
}

QString ProxyViewModel::port() const
{
    // Only a base-10 value that fits an unsigned short counts. "8080" comes back as is; "70000",
    // "abc" or "" give an empty string.
    const QString text = fromUtf8(settings_->port);
    bool ok = false;
    text.toUShort(&ok, 10);
    return ok ? text : QString();
}

QString ProxyViewModel::login() const
{
    return fromUtf8(settings_->user);
}

QString ProxyViewModel::password() const
{
    return fromUtf8(settings_->password);
}

bool ProxyViewModel::isProxyDefined() const
{
    // Needs an address and a valid port, plus either both login and password or neither. A login
    // with an empty password reads as undefined.
    return !settings_->address.empty() && !port().isEmpty() &&
           settings_->user.empty() == settings_->password.empty();
}

bool ProxyViewModel::isEnabled() const
{
    return settings_->enabled && !settings_->address.empty();
}

void ProxyViewModel::setEnabled(bool enabled)
{
    // The comparison uses isEnabled, not the raw flag. With no address, setEnabled(true) still
    // stores the flag and emits both signals, while isEnabled stays false.
    if (enabled == isEnabled())
        return;
    settings_->enabled = enabled;
    emit proxyEnabledChanged();
    emit proxyChanged();
}

HttpProxySettings ProxyViewModel::proxySettings() const
{
    return *settings_;
}

void ProxyViewModel::setProxySettings(const HttpProxySettings& settings)
{
    // Equal settings change nothing and leave the form as the user left it. New settings emit all
    // three signals and refill the form.
    if (settings == *settings_)
        return;
    *settings_ = settings;
    emit proxyChanged();
    emit proxyEnabledChanged();
    emit proxyDefinedChanged();
    resetSetup();
}

void ProxyViewModel::resetSetup()
{
    const ProxyType type = proxyType();
    int index = -1;
    // The index is the type's position on the form: SOCKS5 gives 1. A type the form lacks, such as
    // AutoDetect, gives -1.
    for (int i = 0; i < int(std::size(kFormTypes)); ++i) {
        if (kFormTypes[i] == type)
            index = i;
    }
    setup_->proxyTypeList()->setIndex(index);
    setup_->setHost(host());
    setup_->setPort(port());
    setup_->setLogin(login());
    setup_->setPassword(password());
}

void ProxyViewModel::setup()
{
    const QVariant choice = setup_->proxyTypeList()->value();
    // A missing, non-numeric or out-of-range choice falls back to HTTP.
    ProxyType type = HTTP;
    if (choice.canConvert<Gui::ComboBoxItemData>()) {
        bool ok = false;
        const int value = choice.value<Gui::ComboBoxItemData>().value().toInt(&ok);
        if (ok && value >= HTTPS && value <= SOCKS5)
            type = static_cast<ProxyType>(value);
    }
    HttpProxySettings settings;
    settings.type = static_cast<orvane::http::ProxyType>(type);
    settings.address = setup_->host().toStdString();
    settings.port = setup_->port().toStdString();
    settings.user = setup_->login().toStdString();
    settings.password = setup_->password().toStdString();
    // The flag is stored as true, then setEnabled(isProxyDefined()) turns it back off for an
    // incomplete entry, such as an empty port.
    settings.enabled = true;
    setProxySettings(settings);
    setEnabled(isProxyDefined());
}

void ProxyViewModel::resetProxyValues()
{
    // The default-constructed settings replace the current ones; nothing happens if they are
    // already equal.
    setProxySettings(HttpProxySettings());
}

void ProxyViewModel::setApplicationProxy(const QSharedPointer<ProxyViewModel>& proxy)
{
    // Without a model, both the system configuration and any proxy are switched off.
    if (!proxy) {
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    }
    QNetworkProxy::ProxyType qtType = QNetworkProxy::HttpProxy;
    switch (proxy->proxyType()) {
    case HTTP:
    case HTTPS:
        // Qt's HTTP proxy tunnels TLS through CONNECT, as the HTTP client does.
        qtType = QNetworkProxy::HttpProxy;
        break;
    case SOCKS5:
        qtType = QNetworkProxy::Socks5Proxy;
        break;
    case SOCKS4:
        qWarning("SOCKS4 proxies are not supported by Qt's network classes; no proxy is used");
        QNetworkProxyFactory::setUseSystemConfiguration(false);
        QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        return;
    case AutoDetect:
        QNetworkProxyFactory::setUseSystemConfiguration(true);
        return;
    }
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    // An invalid port has already been read as an empty string by port(), so it reaches Qt as 0.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(qtType, proxy->host(), proxy->port().toUShort(nullptr, 10),
                                                     proxy->login(), proxy->password()));
}

} // namespace AppUtils::Qml
