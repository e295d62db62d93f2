#pragma once
// Screenshot checks: a picture with content has more than a handful of colours.
#include <QImage>
#include <QSet>
#include <QString>

namespace framory::test {

// The distinct colours of every other pixel of every other row.
inline int colourCount(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// The same for a picture file; 0 when it cannot be read.
inline int colourCount(const QString& file)
{
    return colourCount(QImage(file));
}

} // namespace framory::test
