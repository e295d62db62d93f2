#pragma once
// Notification::Action: one button of a notification: its title and the
// Base::Action the view triggers.
#include "Base/Action.h"

#include <QObject>
#include <QString>

#include <functional>

namespace Notification {

class Action : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(Base::Action* action READ action CONSTANT)
public:
    // `closeOnTrigger` tells, when the button is pressed, whether the
    // notification closes.
    Action(const QString& title, std::function<bool()> closeOnTrigger, QObject* parent = nullptr);

    const QString& title() const { return title_; }
    Base::Action* action() const { return action_; }
    bool closeOnTrigger() const { return closeOnTrigger_(); }

signals:
    void actionTriggered();

private:
    const QString title_;
    Base::Action* const action_;
    const std::function<bool()> closeOnTrigger_;
};

} // namespace Notification
