// Base::Graphics
#include "Base/Graphics.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace Base {

QPixmap Graphics::deviceDependentPixmap(const QString& path)
{
    const QSize size = QPixmap(path).size();
    return QIcon(path).pixmap(size, QIcon::Normal, QIcon::Off);
}

QString Graphics::deviceDependentResource(const QString& path, double devicePixelRatio)
{
    // A NaN ratio fails the comparison and keeps the path.
    if (!(devicePixelRatio > 1.0))
        return path;
    for (const QString& extension : {QStringLiteral(".png"), QStringLiteral(".gif")}) {
        if (path.endsWith(extension, Qt::CaseInsensitive))
            return path.left(path.size() - extension.size()) + QStringLiteral("@2x") + extension;
    }
    return path;
}

QPixmap Graphics::colorOverlay(const QPixmap& pixmap, QColor color)
{
    QPixmap tinted = pixmap;
    if (tinted.isNull())
        return tinted;
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    painter.end();
    return tinted;
}

QIcon Graphics::colorOverlay(const QIcon& icon, QColor color)
{
    QIcon tinted;
    for (const QSize& size : icon.availableSizes(QIcon::Normal, QIcon::Off))
        tinted.addPixmap(colorOverlay(icon.pixmap(size, QIcon::Normal, QIcon::Off), color),
                         QIcon::Normal, QIcon::Off);
    return tinted;
}

bool Graphics::isJpeg(const std::vector<unsigned char>& data)
{
    // Start of image, then the first marker, whichever it is: JFIF (APP0),
    // EXIF (APP1, as cameras write), a quantisation table... A marker code is
    // any byte but 0x00 (a stuffed byte) and 0xFF (fill).
    return data.size() >= 4 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF && data[3] != 0x00
           && data[3] != 0xFF;
}

bool Graphics::isPng(const std::vector<unsigned char>& data)
{
    static constexpr std::array<unsigned char, 8> signature{0x89, 0x50, 0x4E, 0x47,
                                                            0x0D, 0x0A, 0x1A, 0x0A};
    return data.size() >= signature.size() && std::equal(signature.begin(), signature.end(), data.begin());
}

} // namespace Base
