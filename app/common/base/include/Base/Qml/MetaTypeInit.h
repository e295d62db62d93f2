#pragma once
// Base::Qml::MetaTypeInit: registers the QML module "orvane.base" 1.0 (the
// base library's singletons and types, and the resource bundle "baseqml"
// with its JavaScript libraries Graphics, String and DateUtils).
//
// A static instance queues the registration when the program loads; it runs
// once, when the application object is constructed. Views import the module
// with the import path "qrc:/base/qml".
#include "Base/Registrar.h"

namespace Base::Qml {

class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
public:
    MetaTypeInit();
};

} // namespace Base::Qml
