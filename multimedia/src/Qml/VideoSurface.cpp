// Multimedia::Qml::VideoSurface
#include "Multimedia/Qml/VideoSurface.h"

#include <QPainter>

namespace Multimedia::Qml {

VideoSurface::VideoSurface(QQuickItem* parent) : QQuickPaintedItem(parent) {}

VideoSurface::~VideoSurface() = default;

void VideoSurface::resetVideoData(orvane::media::video_data_ptr picture)
{
    // Passing the same picture again skips the repaint; an empty picture leaves only the black
    // fill on the next paint.
    if (picture == picture_)
        return;
    // The image wraps the old picture's pixels: it goes first.
    image_.reset();
    picture_ = std::move(picture);
    update();
}

void VideoSurface::paint(QPainter* painter)
{
    const QSizeF item = size();
    painter->fillRect(QRect(0, 0, int(item.width()), int(item.height())), Qt::black);
    // The QImage wraps the picture's pixels without copying, using the first plane's line size as
    // the stride.
    if (picture_ && !image_)
        image_ = std::make_unique<QImage>(picture_->get_data(), picture_->get_width(), picture_->get_height(),
                                          picture_->get_line_size(0), QImage::Format_RGB888);
    if (image_ && !image_->isNull())
        painter->drawImage(fitRect(item, image_->size()), *image_);
}

QRect VideoSurface::fitRect(const QSizeF& item, const QSize& image)
{
    if (image.isEmpty())
        return {};
    // If the item is wider than the image, the image fills the height and is centred: item 400x100
    // and image 200x100 give a 200x100 rect at x 100.
    if (item.width() / item.height() > double(image.width()) / image.height()) {
        const int height = int(item.height());
        const int width = height * image.width() / image.height();
        return QRect(int((item.width() - width) * 0.5), 0, width, height);
    }
    // Otherwise the image fills the width: item 100x400 and image 200x100 give a 100x50 rect at y
    // 175.
    const int width = int(item.width());
    const int height = width * image.height() / image.width();
    return QRect(0, int((item.height() - height) * 0.5), width, height);
}

} // namespace Multimedia::Qml
