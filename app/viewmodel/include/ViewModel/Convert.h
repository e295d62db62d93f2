#pragma once
// ViewModel::Convert: renders the slideshow into a video file and reports on
// the run (percent, photos done, time left, a preview of the frame being
// written), with pause, resume and cancel. QML: the uncreatable
// "ConvertViewModel" of "orvane.application".
//
// Every start() opens a new run; the producer's reports carry its number and
// those of an earlier run are dropped, so stop() followed at once by start()
// is never disturbed by the first run's late finish.
#include <QImage>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <functional>
#include <memory>

namespace orvane::media {
class video_data;
namespace slideshow2 {
class slideshow;
class slideshow_produce;
} // namespace slideshow2
} // namespace orvane::media

namespace Base {
class Progress;
namespace Qml {
class ImageProvider;
}
} // namespace Base

namespace ViewModel {

class Settings;
class Storyboard;

class Convert : public QObject {
    Q_OBJECT
    Q_PROPERTY(int progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(qlonglong remainingTime READ remainingTime NOTIFY remainingTimeChanged)
    Q_PROPERTY(QString photoId READ photoId NOTIFY photoIdChanged)
    Q_PROPERTY(int slideIndex READ slideIndex WRITE setSlideIndex NOTIFY slideIndexChanged)
    Q_PROPERTY(int slideCount READ slideCount CONSTANT)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(Error error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(QString failedPhoto READ failedPhoto NOTIFY errorChanged)
public:
    enum State { StopState = 0, PauseState = 1, ConvertState = 2, ErrorState = 3, DoneState = 4 };
    Q_ENUM(State)
    enum Error {
        InvalidPreset = 0,
        FailedAudioEncoder = 1,
        FailedVideoEncoder = 2,
        FailedCreateFile = 3,
        FailedMediaMuxer = 4,
        FailedUnexpected = 5,
        FailedReadPhoto = 6,  // failedPhoto names the photo
        FailedMediaLibrary = 7   // the media library could not be loaded
    };
    Q_ENUM(Error)

    Convert(const boost::shared_ptr<orvane::media::slideshow2::slideshow>& slideshow,
            const QSharedPointer<Storyboard>& storyboard, const QSharedPointer<Settings>& settings,
            const QSharedPointer<Base::Qml::ImageProvider>& imageProvider);
    ~Convert() override;

    int progress() const;
    qlonglong remainingTime() const;
    QString photoId() const;
    int slideIndex() const;
    void setSlideIndex(int slideIndex);
    int slideCount() const;
    State state() const;
    Error error() const;
    void setError(Error error);
    // The path of the photo that could not be read, while the error is
    // FailedReadPhoto; "" otherwise.
    QString failedPhoto() const;
    // Absolute path of the last started render; empty before the first.
    QString outputPath() const;
    // The millisecond clock of the time-left estimates of later runs (tests).
    void setEstimatorClock(std::function<qint64()> clock);

    Q_INVOKABLE void start();
    // Pauses a running render, resumes a paused one.
    Q_INVOKABLE void pause();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void openResult();
    Q_INVOKABLE void showResult();
    // Cancels whatever runs and makes the model ready for the next start().
    Q_INVOKABLE void reset();

signals:
    void progressChanged();
    void remainingTimeChanged();
    void photoIdChanged();
    void slideIndexChanged();
    void stateChanged();
    void errorChanged();

protected slots:
    // The producer's reports, delivered on this object's thread; `run` is the
    // number of the start() that created the producer.
    void onConversionProgressChanged(quint64 run, double progress,
                                     const boost::shared_ptr<orvane::media::video_data>& photo);
    void onConversionFinished(quint64 run, int result);

protected:
    // Number of the current run (0 before the first start()).
    quint64 run() const;

private:
    void fail(Error error, const QString& photo = QString());
    void cancelRun();
    void updatePhoto(const QImage& image);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace ViewModel
