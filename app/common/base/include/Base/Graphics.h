#pragma once
// Base::Graphics: image helpers: high-density resource images, tinting, and
// recognising JPEG and PNG data by their first bytes.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <vector>

namespace Base {

class Graphics {
public:
    // The image at its plain logical size, taken from its "@2x" variant on
    // displays with a ratio above 1 when one exists. GUI thread.
    static QPixmap deviceDependentPixmap(const QString& path);
    // "icons/play.png" -> "icons/play@2x.png" when the ratio is above 1 (also
    // for ".gif"; the extension matched in any case). Only the final
    // extension is replaced.
    static QString deviceDependentResource(const QString& path, double devicePixelRatio);
    // The image's shape filled with one colour (alpha kept, scaled by the
    // colour's own alpha). GUI thread.
    static QPixmap colorOverlay(const QPixmap& pixmap, QColor color);
    // Every Normal/Off size of the icon, tinted; other modes and states are dropped.
    static QIcon colorOverlay(const QIcon& icon, QColor color);

    // FF D8 FF and a marker byte: the 4 bytes suffice.
    static bool isJpeg(const std::vector<unsigned char>& data);
    // The 8-byte PNG signature.
    static bool isPng(const std::vector<unsigned char>& data);
};

} // namespace Base
