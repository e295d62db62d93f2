#pragma once
// Base::Qml::SignalReturnValue: a small keyed value store that carries values
// back from the QML handlers of a signal that passes it along.
#include <QMap>
#include <QObject>
#include <QSharedPointer>
#include <QVariant>

namespace Base::Qml {

class SignalReturnValue : public QObject {
    Q_OBJECT
public:
    explicit SignalReturnValue(QObject* parent = nullptr);
    ~SignalReturnValue() override;

    Q_INVOKABLE void set(QString key, QVariant value);
    // Invalid (undefined in QML) for a key never set.
    Q_INVOKABLE QVariant get(QString key);
    Q_INVOKABLE void reset();

private:
    QSharedPointer<QMap<QString, QVariant>> values_;
};

} // namespace Base::Qml
