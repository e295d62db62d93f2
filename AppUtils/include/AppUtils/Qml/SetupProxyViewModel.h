/*
 * Holds the proxy form's texts as plain strings, each with its own change signal. The form only
 * stores what the user typed. ProxyViewModel::resetSetup copies the stored settings into it, and
 * ProxyViewModel::setup reads it back. Whether the host, port and credentials make a usable proxy
 * is decided there, not here.
 */
#pragma once
// AppUtils::Qml::SetupProxyViewModel: the proxy edit form behind the kit's
// "SetupProxy" view: a type choice and four texts.
#include <QObject>
#include <QString>
#include <memory>

namespace Gui {
class ListModelWithIndex;
}

namespace AppUtils::Qml {

class SetupProxyViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Gui::ListModelWithIndex* proxyTypeList READ proxyTypeList CONSTANT)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(QString login READ login WRITE setLogin NOTIFY loginChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)

public:
    SetupProxyViewModel();
    ~SetupProxyViewModel() override;

    // Choices "https", "SOCKS5", "http", each holding its ProxyViewModel::ProxyType.
    Gui::ListModelWithIndex* proxyTypeList() const { return proxyTypeList_.get(); }

    QString host() const { return host_; }
    // The port stays text as typed, so "8080", "http" or "" are all kept. Only ProxyViewModel
    // turns it into a number, leaving it empty for a service name or a value above 65535.
    QString port() const { return port_; }
    QString login() const { return login_; }
    QString password() const { return password_; }
    void setHost(const QString& host);
    void setPort(const QString& port);
    void setLogin(const QString& login);
    void setPassword(const QString& password);

signals:
    void hostChanged();
    void portChanged();
    void loginChanged();
    void passwordChanged();

private:
    // The form owns the type list. The property is CONSTANT, so QML reads this pointer once and it
    // must stay the same object for the form's whole life.
    std::unique_ptr<Gui::ListModelWithIndex> proxyTypeList_;
    QString host_;
    QString port_;
    QString login_;
    QString password_;
};

} // namespace AppUtils::Qml
