#pragma once
// Gui::Qml::MetaTypeInit: registers the compiled types of the QML module
// "orvane.gui" 1.0 (and ListModelWithIndex in "orvane.base"), once per
// process, when the application object is constructed.
#include "Base/Registrar.h"

namespace Gui::Qml {

class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
public:
    MetaTypeInit();
};

} // namespace Gui::Qml
