// Mvvm::Qml::Linux::RecordingToolBar
#include "Mvvm/Qml/Linux/RecordingToolBar.h"

#include <QAction>
#include <QWindow>

namespace Mvvm::Qml::Linux {

RecordingToolBar::RecordingToolBar(QObject* parent) : NativeToolBar(parent) {}

// This only stores the size; it draws nothing.
void RecordingToolBar::setIconSize(IconSize size)
{
    iconSize_ = size;
}

void RecordingToolBar::addSeparator()
{
    // A separator is stored as a default-constructed Item.
    items_.append(Item{});
}

void RecordingToolBar::addStandardItem(StandardItem item)
{
    Item added;
    // Any standard item other than FlexibleSpace is recorded as a fixed space.
    added.kind = item == FlexibleSpace ? Item::FlexibleSpace : Item::FixedSpace;
    items_.append(added);
}

void RecordingToolBar::addAction(QAction* action)
{
    // A null action is ignored and leaves no item behind.
    if (!action)
        return;
    Item added;
    added.kind = Item::Action;
    // Text, tooltip, icon and states are copied now, so later changes to the action do not reach
    // the recorded item.
    added.text = action->iconText();
    added.toolTip = action->toolTip();
    added.icon = action->icon();
    added.enabled = action->isEnabled();
    added.visible = action->isVisible();
    added.action = action;
    items_.append(added);
}

void RecordingToolBar::showInWindow(QWindow* window)
{
    // Remembers one window; a later call replaces it.
    window_ = window;
}

void RecordingToolBar::removeFromWindow(QWindow* window)
{
    // A null window, or a window other than the remembered one, leaves it in place.
    if (window && window_ == window)
        window_ = nullptr;
}

} // namespace Mvvm::Qml::Linux
