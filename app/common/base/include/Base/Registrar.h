#pragma once
// Base::Registrar: the once-per-process registration that every module's
// MetaTypeInit does (meta-types, QML types). The first MetaTypeInit made in the
// process queues the module's routine as a Qt pre-routine: it runs when the
// application object is constructed, or at once when that object exists
// already; later ones do nothing. A static MetaTypeInit in the module's
// registration unit makes the first, as the program loads.
//
//   class MetaTypeInit : public Base::Registrar<MetaTypeInit> {
//   public:
//       MetaTypeInit();          // MetaTypeInit::MetaTypeInit() : Registrar(registerModule) {}
//   };
//   MetaTypeInit::initialized   // true once the routine is queued
//
// The registration unit of a static library ends, inside the module's
// namespace and after the registrars it depends on, with
// BASE_REGISTRATION_UNIT(MetaTypeInit): the static instance, and the symbol
// through which every program linking the library keeps the unit, which
// nothing calls into (framory_qt_library's REGISTRAR names the symbol after
// the library and passes it to the linker with --require-defined).
#include <QCoreApplication>

namespace Base {

template <class Module>
class Registrar {
public:
    static bool initialized;

protected:
    explicit Registrar(QtStartUpFunction routine)
    {
        if (initialized)
            return;
        initialized = true;
        qAddPreRoutine(routine);
    }
};

template <class Module>
bool Registrar<Module>::initialized = false;

} // namespace Base

#ifdef FRAMORY_KEEP_SYMBOL
#define BASE_REGISTRATION_UNIT(Type)                                                                                 \
    namespace {                                                                                                      \
    const Type registrar;                                                                                            \
    }                                                                                                                \
    extern "C" void FRAMORY_KEEP_SYMBOL() {}
#endif
