#pragma once
// Gui::MetaTypeInit: registers the Gui library's value types, object
// pointers and enumerations under the names that property declarations,
// queued signals and QVariant conversions use, once per process, when the
// application object is constructed.
#include "Base/Registrar.h"

namespace Gui {

class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
public:
    MetaTypeInit();
};

} // namespace Gui
