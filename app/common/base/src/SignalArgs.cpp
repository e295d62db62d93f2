// Base::SignalArgs, Base::PropertyChangedSignalArgs
#include "Base/SignalArgs.h"

namespace Base {

SignalArgs::SignalArgs(QObject* sender) : sender_(sender) {}

SignalArgs::~SignalArgs() = default;

QObject* SignalArgs::sender() const
{
    return sender_.data();
}

// oldValue may be an invalid QVariant, as Progress passes. PropertyBinding compares property with
// the bound property name as an exact string.
PropertyChangedSignalArgs::PropertyChangedSignalArgs(QObject* sender, const QString& property,
                                                     const QVariant& value, const QVariant& oldValue)
    : SignalArgs(sender), property_(property), value_(value), oldValue_(oldValue)
{
}

QString PropertyChangedSignalArgs::property() const
{
    return property_;
}

QVariant PropertyChangedSignalArgs::value() const
{
    return value_;
}

QVariant PropertyChangedSignalArgs::oldValue() const
{
    return oldValue_;
}

} // namespace Base
