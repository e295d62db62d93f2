// Base::Qml::SignalReturnValue
#include "Base/Qml/SignalReturnValue.h"

namespace Base::Qml {

// A key-to-value map. set replaces the value of an existing key. get on an unknown key returns an
// invalid QVariant.
SignalReturnValue::SignalReturnValue(QObject* parent)
    : QObject(parent), values_(QSharedPointer<QMap<QString, QVariant>>::create())
{
}

SignalReturnValue::~SignalReturnValue() = default;

void SignalReturnValue::set(QString key, QVariant value)
{
    values_->insert(key, value);
}

QVariant SignalReturnValue::get(QString key)
{
    return values_->value(key);
}

void SignalReturnValue::reset()
{
    values_->clear();
}

} // namespace Base::Qml
