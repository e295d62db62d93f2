#pragma once
// Gui::SystemNotification: one notification for the desktop's notification
// service.
#include <QMetaType>
#include <QPixmap>
#include <QString>

namespace Gui {

struct SystemNotification {
    // The notification's name in the centre; empty: none given.
    QString identifier;
    QString title;
    // Empty texts are not shown.
    QString subtitle;
    QString informativeText;
    // Shown as its largest centred square; null: no picture.
    QPixmap image;
    // Play the desktop's message sound.
    bool sound = false;
    // Seconds until delivery; 0 or less: at once.
    double delay = -1;
    // Seconds between repetitions; the desktop service has none, so unused.
    double repeat = -1;
};

} // namespace Gui

Q_DECLARE_METATYPE(Gui::SystemNotification)
