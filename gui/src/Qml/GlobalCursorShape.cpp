// Gui::Qml::GlobalCursorShape
#include "Gui/Qml/GlobalCursorShape.h"

#include <QCursor>
#include <QGuiApplication>

namespace Gui::Qml {

GlobalCursorShape::GlobalCursorShape(QObject* parent) : QObject(parent) {}

void GlobalCursorShape::setGlobalCursorShape(Qt::CursorShape shape)
{
    // Qt keeps override cursors on a stack, so each call pushes another shape on top of the ones
    // already set.
    QGuiApplication::setOverrideCursor(QCursor(shape));
}

void GlobalCursorShape::restoreCursorShape()
{
    // Pops only the most recent override, so each set call needs exactly one matching restore.
    QGuiApplication::restoreOverrideCursor();
}

} // namespace Gui::Qml
