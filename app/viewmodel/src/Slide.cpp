// ViewModel::Slide
#include "ViewModel/Slide.h"

#include "Base/Dispatch.h"
#include "Base/Qml/ImageProvider.h"
#include "orvane/controller.h"
#include "orvane/slideshow2/slide.h"

#include <QImage>
#include <QPixmap>
#include <QUuid>

namespace ViewModel {

namespace show2 = orvane::media::slideshow2;

Slide::Slide(boost::shared_ptr<show2::slide> slide, const QString& filePath, const QString& settings,
             QSharedPointer<Base::Qml::ImageProvider> imageProvider)
    : slide_(std::move(slide)), imageProvider_(std::move(imageProvider)), filePath_(filePath)
{
    // Without an engine slide nothing is opened, and the state stays as it was set at
    // construction.
    if (!slide_)
        return;
    // The engine completes on a loading thread; the result reaches this
    // object on its own thread, or never once it is gone.
    const auto opened = Base::Dispatch::executableInContextThread(
        this, [this](show2::slide::OpenResult result) { onOpened(result); });
    // The controller is kept so that the destructor can cancel an open that is still running.
    openController_ = slide_->open_photo(filePath.toUtf8().toStdString(), {}, show2::slide::open_callback(opened),
                                         settings.toUtf8().toStdString());
}

Slide::~Slide()
{
    if (openController_)
        openController_->cancel();
}

QString Slide::settingsOf(const boost::shared_ptr<show2::slide>& slide)
{
    // Gives an empty string for a null slide.
    return slide ? QString::fromStdString(slide->get_properties()) : QString();
}

void Slide::setMissing(bool missing)
{
    if (missing == missing_)
        return;
    missing_ = missing;
    emit missingChanged();
}

void Slide::onOpened(int result)
{
    // Only a successful open publishes a thumbnail; either way, stateChanged is emitted once per
    // result.
    if (result == show2::slide::open_ok) {
        publishThumbnail();
        state_ = DoneState;
    } else {
        state_ = ErrorState;
    }
    emit stateChanged();
}

void Slide::publishThumbnail()
{
    // Sends an empty pixmap under the old id before the id is dropped.
    if (!photoId_.isEmpty()) {
        if (imageProvider_)
            imageProvider_->updatePixmap(photoId_, QPixmap());
        photoId_.clear();
    }
    const orvane::media::video_data_ptr thumbnail = slide_ ? slide_->thumbnail() : nullptr;
    if (thumbnail && thumbnail->get_data_size() != 0) {
        // Wraps the thumbnail's bytes without copying them, as 24-bit RGB with plane 0's stride;
        // QPixmap::fromImage makes the copy handed to the provider.
        const QImage image(thumbnail->get_data(), static_cast<int>(thumbnail->get_width()),
                           static_cast<int>(thumbnail->get_height()), static_cast<int>(thumbnail->get_line_size(0)),
                           QImage::Format_RGB888);
        // A fresh id for each thumbnail, so anything bound to photoId sees a new value after a
        // rotation.
        photoId_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (imageProvider_)
            imageProvider_->updatePixmap(photoId_, QPixmap::fromImage(image));
    }
    // Emitted even when there is no thumbnail, in which case photoId is left empty.
    emit photoIdChanged();
}

void Slide::rotateCw()
{
    if (!slide_)
        return;
    slide_->rotate(orvane::image::image_transform::rotate::cw90);
    publishThumbnail();
    emit changed();
}

void Slide::rotateAcw()
{
    if (!slide_)
        return;
    // cw270 is a quarter turn anticlockwise.
    slide_->rotate(orvane::image::image_transform::rotate::cw270);
    publishThumbnail();
    emit changed();
}

} // namespace ViewModel
