#pragma once
// Base::MetaTypeInit: registers the value types and enumerations that the base
// library's signals carry, once per process, as the application object comes
// into being, before any of them crosses a thread or reaches QML.
namespace Base {

class MetaTypeInit {
public:
    // The first construction queues the registration as a Qt pre-routine
    // (run at once when the application object exists already); later ones
    // do nothing.
    MetaTypeInit();
};

} // namespace Base
