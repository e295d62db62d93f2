// Mvvm::Qml::NativeToolBar
#include "Mvvm/Qml/NativeToolBar.h"

#include "Mvvm/Qml/Linux/RecordingToolBar.h"

namespace Mvvm::Qml {

NativeToolBar::NativeToolBar(QObject* parent) : QObject(parent) {}

// The only kind built here is RecordingToolBar; the parent decides its lifetime.
NativeToolBar* NativeToolBar::create(QObject* parent)
{
    return new Linux::RecordingToolBar(parent);
}

} // namespace Mvvm::Qml
