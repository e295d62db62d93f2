#pragma once
// Base::NotifyObject: an observable object with one generic change signal.
//
// Subclasses announce every watchable property change with
// emitPropertyChanged(<exact property name>, new, old); a change that no one
// property describes with updateRequested(). List models and property
// bindings listen to these instead of per-property NOTIFY signals.
#include "Base/SignalArgs.h"

#include <QObject>

namespace Base {

class NotifyObject : public QObject {
    Q_OBJECT
public:
    explicit NotifyObject(QObject* parent = nullptr);

    void emitPropertyChanged(const QString& property, const QVariant& value, const QVariant& oldValue);

signals:
    void propertyChanged(const Base::PropertyChangedSignalArgs& args);
    void updateRequested();
};

} // namespace Base
