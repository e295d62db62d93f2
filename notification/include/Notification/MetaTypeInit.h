#pragma once
// Notification::MetaTypeInit: registers the QML module "orvane.notification"
// 1.0: the singleton Center, the uncreatable NotificationsFilter,
// NewNotificationsFilter and NotificationType. A static instance in the
// module queues the registration; it runs once, when the application object
// is made. The module's QML components (List, FullList) come with its
// resource bundle.
#include "Base/Registrar.h"

namespace Notification {

class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
public:
    MetaTypeInit();
};

} // namespace Notification
