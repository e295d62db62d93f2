// Gui::OSX::MacDock
#include "Gui/OSX/MacDock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>

namespace Gui::OSX {
namespace {

// Only a flag: showIcon and hideIcon record it for isIconVisible.
bool iconVisible = true;
// A window colour whose lightness (0 to 255) falls below 128 counts as dark.
constexpr int darkLightness = 128;

} // namespace

MacDock* MacDock::instance()
{
    // The QPointer turns null once the dock is deleted with the application object, so a later
    // call makes a new one.
    static QPointer<MacDock> dock;
    if (!dock)
        dock = new MacDock(QCoreApplication::instance());
    return dock;
}

void MacDock::showIcon()
{
    iconVisible = true;
}

void MacDock::hideIcon()
{
    iconVisible = false;
}

bool MacDock::isIconVisible()
{
    return iconVisible;
}

bool MacDock::isDockBlack()
{
    // Judged by the application palette's window colour, not by the dock itself.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < darkLightness;
}

MacDock::MacDock(QObject* parent) : QObject(parent)
{
    // The application object hears of every palette change.
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void MacDock::emitDockColorChanged()
{
    emit dockColorChanged();
}

bool MacDock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        emitDockColorChanged();
    // The event is passed on, never consumed.
    return QObject::eventFilter(watched, event);
}

} // namespace Gui::OSX
