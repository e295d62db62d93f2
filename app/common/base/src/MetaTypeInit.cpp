// Base::MetaTypeInit
#include "Base/MetaTypeInit.h"

#include "Base/ListChangedSignalArgs.h"
#include "Base/NotifyListModel.h"
#include "Base/NotifySelectionModel.h"
#include "Base/Platform.h"
#include "Base/PropertyBinding.h"
#include "Base/SignalArgs.h"

#include <QCoreApplication>

namespace Base {

namespace {

void registerMetaTypes()
{
    // qRegisterMetaType shares its cached identifier with the registration
    // that moc's code does on demand, so the order of the two never matters.
    qRegisterMetaType<PropertyBinding::Mode>();
    qRegisterMetaType<ListChangedSignalArgs>();
    qRegisterMetaType<ListChangedSignalArgs::Action>();
    qRegisterMetaType<Platform::Architecture>();
    qRegisterMetaType<Platform::WindowsVersion>();
    qRegisterMetaType<PropertyChangedSignalArgs>();
    qRegisterMetaType<SignalArgs>();
    qRegisterMetaType<NotifyListModel::Role>();
    qRegisterMetaType<NotifySelectionModel::NotifySelectionFlags>();
    qRegisterMetaType<Platform::MacVersion>();
}

} // namespace

MetaTypeInit::MetaTypeInit() : Registrar(registerMetaTypes) {}

} // namespace Base

