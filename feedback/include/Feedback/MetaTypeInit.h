#pragma once
// Feedback::MetaTypeInit: registers the feedback value types (Feedback::Ad,
// Feedback::MessageAction, Feedback::Message) and the optional event value
// that QML hands to Analytics::addEvent. A static instance in a registration
// unit queues the routine; it runs once, when the application object is made.
#include "Base/Registrar.h"

namespace Feedback {

class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
public:
    MetaTypeInit();
};

} // namespace Feedback
