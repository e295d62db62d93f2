#pragma once
// Multimedia::Qml::MetaTypeInit: registers the QML module "orvane.multimedia"
// 1.0: the uncreatable "Player" (for its State values), the creatable
// "VideoSurface", and the pointer meta-types through which view models hand
// players and surfaces to QML.
//
// A static instance queues the registration when the program loads; it runs
// once, when the application object is constructed.
#include "Base/Registrar.h"

namespace Multimedia::Qml {

class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
public:
    MetaTypeInit();
};

} // namespace Multimedia::Qml
