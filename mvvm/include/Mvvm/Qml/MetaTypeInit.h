#pragma once
// Mvvm::Qml::MetaTypeInit: registers the window host's enumerations and the
// creatable QML type Dialog of the module "orvane.mvvm" 1.0, once per
// process, when the application object is constructed.
#include "Base/Registrar.h"

namespace Mvvm::Qml {

class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
public:
    MetaTypeInit();
};

} // namespace Mvvm::Qml
