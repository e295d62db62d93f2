#pragma once
// Mvvm::Qml::MetaTypeInit: registers the window host's enumerations and the
// creatable QML type Dialog of the module "orvane.mvvm" 1.0, once per
// process, when the application object is constructed.
namespace Mvvm::Qml {

class MetaTypeInit {
public:
    // The first construction queues the registration; later ones do nothing.
    MetaTypeInit();

    static bool initialized;
};

} // namespace Mvvm::Qml
