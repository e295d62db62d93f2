#pragma once
// Base::SignalArgs, Base::PropertyChangedSignalArgs: the values that the
// change signals of the Qt side carry.
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace Base {

// Base of every signal-argument value: who emitted it. The sender is guarded,
// never kept alive: sender() is null once it has been destroyed.
class SignalArgs {
public:
    explicit SignalArgs(QObject* sender = nullptr);
    virtual ~SignalArgs();
    SignalArgs(const SignalArgs&) = default;
    SignalArgs& operator=(const SignalArgs&) = default;

    QObject* sender() const;

private:
    QPointer<QObject> sender_;
};

// One property changed: its declared name, the new value and, when the
// emitter knows it, the old one (else an invalid QVariant).
class PropertyChangedSignalArgs : public SignalArgs {
public:
    PropertyChangedSignalArgs() = default;
    PropertyChangedSignalArgs(QObject* sender, const QString& property, const QVariant& value,
                              const QVariant& oldValue);
    PropertyChangedSignalArgs(const PropertyChangedSignalArgs&) = default;
    PropertyChangedSignalArgs& operator=(const PropertyChangedSignalArgs&) = default;

    QString property() const;
    QVariant value() const;
    QVariant oldValue() const;

private:
    QString property_;
    QVariant value_;
    QVariant oldValue_;
};

} // namespace Base

Q_DECLARE_METATYPE(Base::SignalArgs)
Q_DECLARE_METATYPE(Base::PropertyChangedSignalArgs)
