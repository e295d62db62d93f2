#pragma once
// The updater's windows a test can see: the visible top-level widgets of a
// type, in the order Qt lists them.
#include <QApplication>
#include <QList>
#include <QWidget>

namespace framory::test {

template <typename T>
QList<T*> shownWindows()
{
    QList<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<T*>(widget); window && window->isVisible())
            found << window;
    return found;
}

} // namespace framory::test
