#pragma once
// Base::MetaTypeInit: registers the value types and enumerations that the base
// library's signals carry, once per process, as the application object comes
// into being, before any of them crosses a thread or reaches QML.
#include "Base/Registrar.h"

namespace Base {

class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
public:
    MetaTypeInit();
};

} // namespace Base
