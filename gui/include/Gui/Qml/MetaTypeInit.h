#pragma once
// Gui::Qml::MetaTypeInit: registers the compiled types of the QML module
// "orvane.gui" 1.0 (and ListModelWithIndex in "orvane.base"), once per
// process, when the application object is constructed.
namespace Gui::Qml {

class MetaTypeInit {
public:
    // The first construction queues the registration; later ones do nothing.
    MetaTypeInit();

    static bool initialized;
};

} // namespace Gui::Qml
