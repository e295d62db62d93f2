#pragma once
// Multimedia::Qml::VideoSurface: a QML item that paints the current video
// picture (packed 8-bit RGB) aspect-fitted and centred on black. The picture
// is wrapped, never copied; the item keeps it alive while it is shown.
#include "orvane/media/video_data.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QRect>

#include <memory>

namespace Multimedia::Qml {

class VideoSurface : public QQuickPaintedItem {
    Q_OBJECT
public:
    explicit VideoSurface(QQuickItem* parent = nullptr);
    ~VideoSurface() override;

    // An empty picture shows black. The same picture again repaints nothing.
    void resetVideoData(orvane::media::video_data_ptr picture);
    const orvane::media::video_data_ptr& videoData() const { return picture_; }

    void paint(QPainter* painter) override;

    // Where a picture of `image` pixels lands in an item of `item` size:
    // 640 x 360 in 400 x 300 is drawn at (0, 37) sized 400 x 225.
    static QRect fitRect(const QSizeF& item, const QSize& image);

private:
    orvane::media::video_data_ptr picture_;
    std::unique_ptr<QImage> image_;   // wraps picture_'s pixels; made at the first paint
};

} // namespace Multimedia::Qml
