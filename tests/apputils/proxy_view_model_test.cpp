// AppUtils::Qml::ProxyViewModel and its form: reading the stored settings,
// applying and refilling the form, and the proxy Qt's network classes get.
#include "AppUtils/Qml/ProxyViewModel.h"

#include "AppUtils/Qml/SetupProxyViewModel.h"
#include "Gui/ListModelWithIndex.h"
#include "orvane/http/http_context.h"
#include "support/qt/qt_print.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QSignalSpy>

#include <gtest/gtest.h>

using AppUtils::Qml::ProxyViewModel;
using orvane::http::HttpProxySettings;

namespace {

// Form inputs and what the model reads back after setup. typeIndex points into the form's list (0
// https, 1 SOCKS5, 2 http).
struct FormCase {
    const char* name;
    int typeIndex; // -1: no choice
    QString host, port, login, password;
    ProxyViewModel::ProxyType type;
    QString portRead;
    bool defined;
};

TEST(MarloProxyViewModel, FreshModelIsTheClientDefaultSwitchedOff)
{
    ProxyViewModel proxy;
    EXPECT_EQ(proxy.proxyType(), ProxyViewModel::HTTP);
    EXPECT_EQ(proxy.port(), QString()); // "http" is a service name
    EXPECT_EQ(proxy.proxySettings().port, "http");
    EXPECT_FALSE(proxy.isProxyDefined());
    EXPECT_FALSE(proxy.isEnabled());
    // Index 0 is chosen in the fresh form, although the stored type is HTTP.
    EXPECT_EQ(proxy.setupProxyViewModel()->proxyTypeList()->list(),
              QStringList({QStringLiteral("https"), QStringLiteral("SOCKS5"), QStringLiteral("http")}));
    EXPECT_EQ(proxy.setupProxyViewModel()->proxyTypeList()->index(), 0);
}

TEST(MarloProxyViewModel, SetupAppliesTheForm)
{
    // 70000 is stored as typed but reads back as an empty port and leaves the proxy undefined. A
    // login without a password, or no host, also leaves it undefined. With no choice the type
    // falls back to HTTP and the proxy is still defined.
    const FormCase cases[] = {
        {"https", 0, "proxy.lan", "8080", "", "", ProxyViewModel::HTTPS, "8080", true},
        {"socks5 with login", 1, "10.0.0.1", "1080", "me", "p w ", ProxyViewModel::SOCKS5, "1080", true},
        {"http", 2, "h", "3128", "", "", ProxyViewModel::HTTP, "3128", true},
        {"port above 65535", 0, "h", "70000", "", "", ProxyViewModel::HTTPS, "", false},
        {"login without password", 0, "h", "8080", "me", "", ProxyViewModel::HTTPS, "8080", false},
        {"no address", 0, "", "8080", "", "", ProxyViewModel::HTTPS, "8080", false},
        {"no choice", -1, "h", "8080", "", "", ProxyViewModel::HTTP, "8080", true},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProxyViewModel proxy;
        auto* form = proxy.setupProxyViewModel();
        // setIndex(-1) clears the choice for the "no choice" case.
        form->proxyTypeList()->setIndex(c.typeIndex);
        form->setHost(c.host);
        form->setPort(c.port);
        form->setLogin(c.login);
        form->setPassword(c.password);
        // The spy starts after the form edits, so only what setup() emits is counted.
        QSignalSpy enabled(&proxy, &ProxyViewModel::proxyEnabledChanged);
        proxy.setup();
        EXPECT_EQ(proxy.proxyType(), c.type);
        EXPECT_EQ(proxy.host(), c.host);
        EXPECT_EQ(proxy.port(), c.portRead);
        // The raw text is kept even when, as with 70000, port() cannot read it.
        EXPECT_EQ(proxy.proxySettings().port, c.port.toStdString()); // stored as typed
        EXPECT_EQ(proxy.password(), c.password);                     // never trimmed here
        EXPECT_EQ(proxy.isProxyDefined(), c.defined);
        // setup() switches the proxy on exactly when the settings it stored are defined.
        EXPECT_EQ(proxy.isEnabled(), c.defined);
        // At least one emission is required, not exactly one.
        EXPECT_GE(enabled.count(), 1);
    }
}

TEST(MarloProxyViewModel, SettingsRefillTheFormAndIgnoreTheEnabledFlag)
{
    ProxyViewModel proxy;
    HttpProxySettings settings;
    settings.type = orvane::http::ProxyType::SOCKS5;
    settings.address = "proxy.lan";
    settings.port = "1080";
    proxy.setProxySettings(settings);
    auto* form = proxy.setupProxyViewModel();
    // SOCKS5 is the second entry, so the form selects index 1.
    EXPECT_EQ(form->proxyTypeList()->index(), 1);
    EXPECT_EQ(form->host(), QStringLiteral("proxy.lan"));
    EXPECT_EQ(form->port(), QStringLiteral("1080"));

    // Differing only in the enabled flag: nothing changes, nothing is emitted.
    QSignalSpy changed(&proxy, &ProxyViewModel::proxyChanged);
    QSignalSpy enabled(&proxy, &ProxyViewModel::proxyEnabledChanged);
    QSignalSpy defined(&proxy, &ProxyViewModel::proxyDefinedChanged);
    settings.enabled = false;
    proxy.setProxySettings(settings);
    EXPECT_EQ(changed.count() + enabled.count() + defined.count(), 0);
    // isEnabled keeps its earlier value although settings.enabled is now false.
    EXPECT_TRUE(proxy.isEnabled());

    // SOCKS4 has no entry in the form; an unknown number reads as AutoDetect.
    settings.type = orvane::http::ProxyType::SOCKS4;
    proxy.setProxySettings(settings);
    // No entry fits SOCKS4, so the form shows no choice, while the model still reports SOCKS4.
    EXPECT_EQ(form->proxyTypeList()->index(), -1);
    EXPECT_EQ(proxy.proxyType(), ProxyViewModel::SOCKS4);
    settings.type = static_cast<orvane::http::ProxyType>(9);
    proxy.setProxySettings(settings);
    EXPECT_EQ(proxy.proxyType(), ProxyViewModel::AutoDetect);

    // Edits in the form are dropped by resetSetup, kept by nothing else.
    form->setHost(QStringLiteral("other"));
    // resetSetup refills the form from the stored settings, which still hold proxy.lan.
    proxy.resetSetup();
    EXPECT_EQ(form->host(), QStringLiteral("proxy.lan"));

    // Clears the stored values, returns the form to the http entry (index 2) and switches the
    // proxy off.
    proxy.resetProxyValues();
    EXPECT_EQ(proxy.host(), QString());
    EXPECT_EQ(form->proxyTypeList()->index(), 2);
    EXPECT_FALSE(proxy.isEnabled());
}

TEST(MarloProxyViewModel, FormSettersEmitOnDifferencesOnly)
{
    AppUtils::Qml::SetupProxyViewModel form;
    QSignalSpy host(&form, &AppUtils::Qml::SetupProxyViewModel::hostChanged);
    form.setHost(QStringLiteral("a"));
    // The second call repeats the value, so only the first emits.
    form.setHost(QStringLiteral("a"));
    EXPECT_EQ(host.count(), 1);
}

TEST(MarloProxyViewModel, ApplicationProxyMapsEachType)
{
    struct Case {
        orvane::http::ProxyType type;
        QNetworkProxy::ProxyType qt;
    };
    // HTTP and HTTPS both become Qt's HttpProxy, and SOCKS4 becomes no proxy.
    const Case cases[] = {
        {orvane::http::ProxyType::HTTP, QNetworkProxy::HttpProxy},
        {orvane::http::ProxyType::HTTPS, QNetworkProxy::HttpProxy},
        {orvane::http::ProxyType::SOCKS5, QNetworkProxy::Socks5Proxy},
        {orvane::http::ProxyType::SOCKS4, QNetworkProxy::NoProxy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // A new shared model on each pass, so no state carries over between types.
        auto proxy = QSharedPointer<ProxyViewModel>::create();
        HttpProxySettings settings;
        settings.type = c.type;
        settings.address = "proxy.lan";
        settings.port = "8080";
        settings.user = "me";
        settings.password = "secret";
        proxy->setProxySettings(settings);
        // This sets Qt's process-wide application proxy, which is why the test resets it at the
        // end.
        ProxyViewModel::setApplicationProxy(proxy);
        const QNetworkProxy installed = QNetworkProxy::applicationProxy();
        EXPECT_EQ(installed.type(), c.qt);
        // Host, port and credentials are only checked when a proxy is actually installed.
        if (c.qt != QNetworkProxy::NoProxy) {
            EXPECT_EQ(installed.hostName(), QStringLiteral("proxy.lan"));
            EXPECT_EQ(installed.port(), 8080);
            EXPECT_EQ(installed.user(), QStringLiteral("me"));
            EXPECT_EQ(installed.password(), QStringLiteral("secret"));
        }
    }

    // A null model installs no proxy and turns Qt's system proxy configuration off.
    ProxyViewModel::setApplicationProxy({});
    EXPECT_EQ(QNetworkProxy::applicationProxy().type(), QNetworkProxy::NoProxy);
    EXPECT_FALSE(QNetworkProxyFactory::usesSystemConfiguration());

    auto detect = QSharedPointer<ProxyViewModel>::create();
    HttpProxySettings settings;
    // An out-of-range type reads as auto-detect, which switches Qt to the system proxy
    // configuration.
    settings.type = static_cast<orvane::http::ProxyType>(-1);
    detect->setProxySettings(settings);
    ProxyViewModel::setApplicationProxy(detect);
    EXPECT_TRUE(QNetworkProxyFactory::usesSystemConfiguration());
    // Resets the process-wide proxy so later tests start without one.
    ProxyViewModel::setApplicationProxy({});
}

} // namespace
