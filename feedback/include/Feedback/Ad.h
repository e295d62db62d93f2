#pragma once
// Feedback::Ad: one advertisement as the advertisement service delivers it.
#include <QMetaType>
#include <QPixmap>
#include <QString>

namespace Feedback {

struct Ad {
    bool valid = false;
    QString id;
    QString url;
    QString text;
    QPixmap banner;   // null when the advertisement has no picture
};

} // namespace Feedback

Q_DECLARE_METATYPE(Feedback::Ad)
