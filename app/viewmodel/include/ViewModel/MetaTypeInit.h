#pragma once
// MetaTypeInit: registers the application's view models as the QML module
// "orvane.application" 1.0 (uncreatable types, their enumerations, and the
// pointer types the main view model's properties declare). A static instance
// in the registration unit queues the routine, after those of the components
// the views also need; it runs once, when the application object is made.

class MetaTypeInit {
public:
    // The first construction in the process queues the registration; later
    // ones do nothing.
    MetaTypeInit();

    static bool initialized;
};
