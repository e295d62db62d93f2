/*
 * Renders the storyboard's slideshow into a movie file and reports the render to QML. start()
 * first checks every photo and the output folder, then picks a unique file name and hands the
 * chosen preset to a producer. The producer's progress and finish reports come back queued on this
 * object's thread, each tagged with the run number it was started under. Progress moves the time
 * estimator and the slide counter and publishes preview frames through the shared image provider.
 * The finish report turns the producer's result into DoneState or into ErrorState with an Error.
 * pause() toggles between running and paused, stop() cancels, and reset() also clears the error.
 */
#include "ViewModel/Convert.h"

#include "ViewModel/Settings.h"
#include "ViewModel/Slide.h"
#include "ViewModel/Storyboard.h"

#include "Base/Dispatch.h"
#include "Base/FileSystem.h"
#include "Base/NotifyList.h"
#include "Base/Progress.h"
#include "Base/Qml/ImageProvider.h"
#include "Feedback/Analytics.h"
#include "Multimedia/AlertSound.h"

#include "orvane/media/media_settings.h"
#include "orvane/media/video_data.h"
#include "orvane/slideshow2/settings_keys.h"
#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_produce.h"

#include <QDir>
#include <QPixmap>
#include <QUuid>

namespace ViewModel {

namespace {

using orvane::media::slideshow2::slideshow_produce;

// Handed to Base::Progress as its interval; the estimator is made with the range 0 … 100, which
// matches the producer's percentages.
constexpr int estimateIntervalMs = 2000;
constexpr orvane::media::orv_pixel_format_t rgb24 = 2; // FFmpeg's AV_PIX_FMT_RGB24

} // namespace

struct Convert::Private {
    boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow;
    QSharedPointer<Storyboard> storyboard;
    QSharedPointer<Settings> settings;
    QSharedPointer<Base::Qml::ImageProvider> imageProvider;
    boost::shared_ptr<slideshow_produce> producer;
    std::unique_ptr<Base::Progress> estimator;
    std::function<qint64()> clock;
    // Counts the runs started; a report whose run differs from this one belongs to an earlier
    // producer and is ignored.
    quint64 run = 0;
    int progress = 0;
    QString photoId;
    int slideIndex = 0;
    QString outputPath;
    State state = StopState;
    // Also what reset() restores; it only means something while state is ErrorState.
    Error error = FailedUnexpected;
    QString failedPhoto;
};

Convert::Convert(const boost::shared_ptr<orvane::media::slideshow2::slideshow>& slideshow,
                 const QSharedPointer<Storyboard>& storyboard, const QSharedPointer<Settings>& settings,
                 const QSharedPointer<Base::Qml::ImageProvider>& imageProvider)
    : d(std::make_unique<Private>())
{
    d->slideshow = slideshow;
    d->storyboard = storyboard;
    d->settings = settings;
    d->imageProvider = imageProvider;
}

Convert::~Convert()
{
    if (d->state != StopState) {
        cancelRun();
        d->state = StopState;
        emit stateChanged();
    }
    // Releasing the producer waits for its thread: no report outlives us.
    d->producer.reset();
}

int Convert::progress() const
{
    // Once the producer is gone (finished, or never started), progress reads 0 whatever the last
    // report was.
    return d->producer ? d->progress : 0;
}

qlonglong Convert::remainingTime() const
{
    // -1 whenever no estimator exists: before start, after a stop, and after a finish.
    return d->estimator ? d->estimator->remainingTime() : -1;
}

QString Convert::photoId() const
{
    if (!d->photoId.isEmpty())
        return d->photoId;
    // The first photo stands in until the first frame arrives.
    const auto slides = d->storyboard->slideList();
    // The storyboard's first slide; anything that is not a Slide gives no id.
    const auto* first = slides ? qobject_cast<const Slide*>(slides->at(0).data()) : nullptr;
    return first ? first->photoId() : QString();
}

int Convert::slideIndex() const
{
    return d->slideIndex;
}

void Convert::setSlideIndex(int slideIndex)
{
    if (d->slideIndex == slideIndex)
        return;
    d->slideIndex = slideIndex;
    emit slideIndexChanged();
}

int Convert::slideCount() const
{
    return d->slideshow ? int(d->slideshow->get_slides_count()) : 0;
}

Convert::State Convert::state() const
{
    return d->state;
}

Convert::Error Convert::error() const
{
    return d->error;
}

void Convert::setError(Error error)
{
    if (d->error == error)
        return;
    d->error = error;
    emit errorChanged();
}

QString Convert::failedPhoto() const
{
    return d->failedPhoto;
}

QString Convert::outputPath() const
{
    return d->outputPath;
}

void Convert::setEstimatorClock(std::function<qint64()> clock)
{
    d->clock = std::move(clock);
}

quint64 Convert::run() const
{
    return d->run;
}

void Convert::fail(Error error, const QString& photo)
{
    // Both signals fire even when only one of the values changed.
    d->state = ErrorState;
    d->error = error;
    d->failedPhoto = photo;
    emit stateChanged();
    emit errorChanged();
}

void Convert::cancelRun()
{
    // cancel() returns once the render thread has ended; its reports are
    // queued and may still arrive.
    if (d->producer)
        d->producer->cancel();
    // Dropping the estimator makes remainingTime() read -1 from here on.
    d->estimator.reset();
}

void Convert::start()
{
    // A second start while running, paused, done or failed does nothing; stop() or reset() has to
    // come first.
    if (d->state != StopState || slideCount() < 1)
        return;
    // Every attempt starts from nothing: one that fails at once must not show
    // the earlier render's count and last frame under its error.
    setSlideIndex(0);
    updatePhoto(QImage());

    // A photo deleted since it was added would otherwise fail the render
    // half-way; the grid marks every such slide.
    const QString missing = d->storyboard->checkPhotos();
    if (!missing.isEmpty()) {
        fail(FailedReadPhoto, missing);
        return;
    }

    const QString folder = d->settings->outputFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder)) {
        fail(FailedCreateFile);
        return;
    }

    // A new run: reports of the earlier ones are dropped from here on.
    const quint64 run = ++d->run;
    const QString preset = d->settings->preset();
    Feedback::Analytics::addEvent("Make", "Start",
                                  "Preset: " + preset + ", Slides Count: " + QString::number(slideCount()),
                                  boost::none, QVariantMap(), true);

    // An empty result means no free name could be made in the folder.
    d->outputPath = Base::FileSystem::generateUniqueFilePath(folder, d->settings->slideshowName(),
                                                             d->settings->fileExtention(), QStringList());
    if (d->outputPath.isEmpty()) {
        fail(FailedCreateFile);
        return;
    }

    try {
        // The producer is only created here; an exception from either call leaves d->producer
        // unset and ends in FailedUnexpected.
        const auto settings = orvane::media_settings::create();
        settings->set_param(orvane::media::slideshow2::keys::kProducePreset, preset.toUtf8().toStdString());
        d->producer = orvane::media::slideshow2::slideshow_produce_creator::create(
            d->slideshow, d->outputPath.toUtf8().toStdString(), settings);
    } catch (...) {
        fail(FailedUnexpected);
        return;
    }

    // Both callbacks capture `run`, so reports from this producer are dropped once a later start
    // has bumped d->run.
    d->producer->produce(
        Base::Dispatch::executableInContextThread(
            this,
            [this, run](double progress, const boost::shared_ptr<orvane::media::video_data>& photo) {
                onConversionProgressChanged(run, progress, photo);
            }),
        Base::Dispatch::executableInContextThread(
            this, [this, run](slideshow_produce::Result result) { onConversionFinished(run, int(result)); }));

    // The estimator starts only after produce() has been called, so the time it measures begins
    // with the render.
    d->estimator = std::make_unique<Base::Progress>(0, 100, estimateIntervalMs, 0, nullptr, d->clock);
    connect(d->estimator.get(), &Base::Progress::remainingTimeChanged, this, &Convert::remainingTimeChanged);
    d->estimator->start();

    d->progress = 0;
    emit progressChanged();
    d->state = ConvertState;
    emit stateChanged();
}

void Convert::pause()
{
    if (d->state == ConvertState) {
        if (d->producer)
            d->producer->pause();
        if (d->estimator)
            d->estimator->stop();
        d->state = PauseState;
    } else if (d->state == PauseState) {
        if (d->producer)
            d->producer->resume();
        if (d->estimator)
            d->estimator->start();
        d->state = ConvertState;
    } else {
        // Stop, Done and Error states have nothing to pause or resume, and no signal is emitted.
        return;
    }
    emit stateChanged();
}

void Convert::stop()
{
    if (d->state == StopState)
        return;
    cancelRun();
    d->state = StopState;
    emit stateChanged();
}

void Convert::reset()
{
    cancelRun();
    d->state = StopState;
    d->error = FailedUnexpected;
    d->failedPhoto.clear();
    emit stateChanged();
    emit errorChanged();
}

void Convert::openResult()
{
    if (!d->outputPath.isEmpty())
        Base::FileSystem::open(d->outputPath);
}

void Convert::showResult()
{
    if (!d->outputPath.isEmpty())
        Base::FileSystem::show(d->outputPath);
}

void Convert::onConversionProgressChanged(quint64 run, double progress,
                                          const boost::shared_ptr<orvane::media::video_data>& photo)
{
    if (run != d->run)
        return;
    if (d->estimator)
        d->estimator->setValue(quint64(progress));
    d->progress = int(progress);
    // For example, with 10 slides and progress 45.0 the index is int(4.5) = 4. The field is set
    // directly, so slideIndexChanged fires on every report.
    d->slideIndex = int(double(slideCount()) * progress / 100.0);
    emit progressChanged();
    emit slideIndexChanged();

    // Only packed RGB frames can be wrapped as they are.
    if (!photo || !photo->get_plane(0) || photo->get_pixel_format() != rgb24)
        return;
    try {
        // The QImage only wraps the frame's plane; updatePhoto turns it into a QPixmap before this
        // call returns.
        const QImage frame(photo->get_plane(0), photo->get_width(), photo->get_height(), photo->get_line_size(0),
                           QImage::Format_RGB888);
        updatePhoto(frame);
    } catch (...) {
        // A preview frame lost is no loss: progress has been reported.
    }
}

void Convert::onConversionFinished(quint64 run, int result)
{
    if (run != d->run)
        return;
    // Read before the producer is released; after the reset there is nothing left to ask.
    const QString unreadable =
        d->producer ? QString::fromStdString(d->producer->unreadable_photo()) : QString();
    d->producer.reset();
    // After stop() the state is already StopState and no second stateChanged is sent; a cancel
    // result then leaves it there.
    if (d->state != StopState) {
        d->estimator.reset();
        d->state = StopState;
        emit stateChanged();
    }
    if (result == slideshow_produce::result_done) {
        d->state = DoneState;
        emit stateChanged();
        // Silent without a sound server or the sound library.
        if (d->settings->soundEnabled())
            Multimedia::playAlertSound(":/audio/alert.wav");
    } else if (result == slideshow_produce::result_unreadable_photo) {
        // Marks the slides whose photos are gone so the grid shows them alongside the error.
        d->storyboard->checkPhotos();
        fail(FailedReadPhoto, unreadable);
    } else if (result == slideshow_produce::result_media_library) {
        fail(FailedMediaLibrary);
    } else if (result != slideshow_produce::result_cancel) {
        // The result is shifted down by 2 and then cast: result 4 becomes Error(2). A result of 7
        // or more gives 5 or more and reads as FailedUnexpected, and a result below 2 wraps around
        // to a large unsigned value and does too.
        const unsigned error = unsigned(result) - 2u;
        fail(error < 5u ? Error(error) : FailedUnexpected);
    }
}

void Convert::updatePhoto(const QImage& image)
{
    if (!d->photoId.isEmpty()) {
        // The old id is emptied in the provider, so each frame replaces the last one instead of
        // piling up.
        d->imageProvider->updatePixmap(d->photoId, QPixmap());
        d->photoId.clear();
    }
    if (!image.isNull()) {
        // A fresh id for each frame, so views bound to photoId see a new key and load the new
        // pixmap. A null image leaves photoId empty, which falls back to the first slide's
        // thumbnail.
        d->photoId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        d->imageProvider->updatePixmap(d->photoId, QPixmap::fromImage(image));
    }
    emit photoIdChanged();
}

} // namespace ViewModel
