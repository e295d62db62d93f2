#pragma once
// The picture of the updater's dialogs and message box: the message-box
// icon of the application's resources, at the display's density.
#include <QPixmap>

class QLabel;

namespace SoftwareUpdate::DialogPicture {

// The first of the message-box pictures that the resources hold; null when
// there is none.
QPixmap messageBoxIcon();

// Shows that picture in `label`; the label keeps its own without one.
void apply(QLabel* label);

} // namespace SoftwareUpdate::DialogPicture
