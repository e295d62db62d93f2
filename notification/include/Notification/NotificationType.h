#pragma once
// Notification::NotificationType: the kinds of notification (QML:
// NotificationType.Web, ...).
#include <QObject>

namespace Notification {

class NotificationType {
    Q_GADGET
public:
    enum Type { Web = 0, Information = 1, Done = 2, Error = 3 };
    Q_ENUM(Type)
};

} // namespace Notification
