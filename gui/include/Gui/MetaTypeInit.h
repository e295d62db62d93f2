#pragma once
// Gui::MetaTypeInit: registers the Gui library's value types, object
// pointers and enumerations under the names that property declarations,
// queued signals and QVariant conversions use, once per process, when the
// application object is constructed.
namespace Gui {

class MetaTypeInit {
public:
    // The first construction queues the registration; later ones do nothing.
    MetaTypeInit();

    static bool initialized;
};

} // namespace Gui
