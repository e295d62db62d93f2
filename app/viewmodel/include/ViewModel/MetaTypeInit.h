#pragma once
// MetaTypeInit: registers the application's view models as the QML module
// "orvane.application" 1.0 (uncreatable types, their enumerations, and the
// pointer types the main view model's properties declare). A static instance
// in the registration unit queues the routine, after those of the components
// the views also need; it runs once, when the application object is made.
#include "Base/Registrar.h"

class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
public:
    MetaTypeInit();
};
