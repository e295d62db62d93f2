// Gui::Qml::OSX::Extras
#include "Gui/Qml/OSXExtras.h"

namespace Gui::Qml::OSX {
namespace {

// One badge per process, whichever engine's singleton writes it.
QString& badge()
{
    static QString text;
    return text;
}

} // namespace

Extras::Extras(QObject* parent) : QObject(parent) {}

QString Extras::badgeLabelText() const
{
    return badge();
}

void Extras::setBadgeLabelText(const QString& text)
{
    badge() = text;
}

} // namespace Gui::Qml::OSX
