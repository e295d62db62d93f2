#pragma once
// Base::Action: a small command object for QML: enabled flag, trigger slot,
// triggered signal and an optional handler set by its owner.
#include <QObject>

#include <boost/function.hpp>

namespace Base {

class Action : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)
public:
    explicit Action(QObject* parent = nullptr);

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    boost::function<void()> handler;

public slots:
    // Nothing while disabled; else the handler, then triggered().
    void trigger();

signals:
    void enabledChanged();
    void triggered();

private:
    bool enabled_ = true;
};

} // namespace Base
