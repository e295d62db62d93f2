// AppUtils::Qml::SetupProxyViewModel: the proxy edit form.
#include "AppUtils/Qml/SetupProxyViewModel.h"

#include "AppUtils/Qml/ProxyViewModel.h"
#include "Gui/ComboBoxItemData.h"
#include "Gui/ListModelWithIndex.h"

namespace AppUtils::Qml {
namespace {

QVariant choice(const QString& label, ProxyViewModel::ProxyType type)
{
    // The type goes in as an int, which ProxyViewModel::setup reads back through value().toInt.
    return QVariant::fromValue(Gui::ComboBoxItemData(label, static_cast<int>(type)));
}

// Stores the value and emits the given signal through the pointer-to-member only when the value
// differs.
void assign(SetupProxyViewModel* form, QString& field, const QString& value, void (SetupProxyViewModel::*changed)())
{
    if (field == value)
        return;
    field = value;
    emit(form->*changed)();
}

} // namespace

// The order must match kFormTypes in ProxyViewModel.cpp, because resetSetup and setup pass
// positions between the two: https 0, SOCKS5 1, http 2. Index 0 makes https the default.
SetupProxyViewModel::SetupProxyViewModel()
    : proxyTypeList_(std::make_unique<Gui::ListModelWithIndex>(
          QVariantList{choice(QStringLiteral("https"), ProxyViewModel::HTTPS),
                       choice(QStringLiteral("SOCKS5"), ProxyViewModel::SOCKS5),
                       choice(QStringLiteral("http"), ProxyViewModel::HTTP)}))
{
    proxyTypeList_->setIndex(0);
}

SetupProxyViewModel::~SetupProxyViewModel() = default;

void SetupProxyViewModel::setHost(const QString& host)
{
    assign(this, host_, host, &SetupProxyViewModel::hostChanged);
}

void SetupProxyViewModel::setPort(const QString& port)
{
    assign(this, port_, port, &SetupProxyViewModel::portChanged);
}

void SetupProxyViewModel::setLogin(const QString& login)
{
    assign(this, login_, login, &SetupProxyViewModel::loginChanged);
}

void SetupProxyViewModel::setPassword(const QString& password)
{
    assign(this, password_, password, &SetupProxyViewModel::passwordChanged);
}

} // namespace AppUtils::Qml
