// The updater dialogs' picture.
#include "DialogPicture.h"

#include "Base/Graphics.h"

#include <QFile>
#include <QLabel>

namespace SoftwareUpdate::DialogPicture {

// Tries the two resource paths in order and loads the first that exists at the display's density;
// a null pixmap when neither exists.
QPixmap messageBoxIcon()
{
    for (const char* path : {":/image/messagebox-icon.png", ":/image/osx-messagebox-icon.png"}) {
        const QString name = QString::fromLatin1(path);
        if (QFile::exists(name))
            return Base::Graphics::deviceDependentPixmap(name);
    }
    return QPixmap();
}

void apply(QLabel* label)
{
    // A null picture changes nothing, so the label keeps whatever pixmap its form gave it.
    const QPixmap picture = messageBoxIcon();
    if (!picture.isNull())
        label->setPixmap(picture);
}

} // namespace SoftwareUpdate::DialogPicture
