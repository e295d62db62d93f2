#pragma once
// Feedback::MetaTypeInit: registers the feedback value types (Feedback::Ad,
// Feedback::MessageAction, Feedback::Message) and the optional event value
// that QML hands to Analytics::addEvent. A static instance in a registration
// unit queues the routine; it runs once, when the application object is made.

namespace Feedback {

class MetaTypeInit {
public:
    // The first construction in the process queues the registration; later
    // ones do nothing.
    MetaTypeInit();

    static bool initialized;
};

} // namespace Feedback
