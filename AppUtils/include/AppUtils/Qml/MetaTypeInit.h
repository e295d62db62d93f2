#pragma once
// AppUtils::Qml::MetaTypeInit: registers the QML module "orvane.feedback"
// 1.0: the singletons Communication (a new object per engine) and Analytics
// (the process-wide service, null before it exists) and the uncreatable
// NewsContentAbstractItem. A static instance in this library's registration
// unit queues the routine, after those of the base library's meta-types,
// the module "orvane.base" and the feedback value types; it runs once, when
// the application object is made.
#include "Base/Registrar.h"

namespace AppUtils::Qml {

class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
public:
    MetaTypeInit();
};

} // namespace AppUtils::Qml
