#pragma once
// ViewModel::Slide: one storyboard entry. Owns its engine slide, opens the
// photo in the background and publishes the slide's thumbnail to the views
// through the shared image provider, under a fresh id each time.
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <boost/shared_ptr.hpp>

namespace Base::Qml {
class ImageProvider;
}
namespace orvane {
class Controller;
}
namespace orvane::media::slideshow2 {
class slide;
}

namespace ViewModel {

class Slide : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString photoId READ photoId NOTIFY photoIdChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool missing READ missing NOTIFY missingChanged)
public:
    enum State { InitState = 0, ErrorState = 1, DoneState = 2 };
    Q_ENUM(State)

    // Starts opening `filePath` with the stored properties `settings` ("" for
    // a new slide).
    Slide(boost::shared_ptr<orvane::media::slideshow2::slide> slide, const QString& filePath,
          const QString& settings, QSharedPointer<Base::Qml::ImageProvider> imageProvider);
    // Cancels an opening still running.
    ~Slide() override;

    // The image provider's key of the current thumbnail; "" while none.
    QString photoId() const { return photoId_; }
    State state() const { return state_; }
    QString filePath() const { return filePath_; }
    // The photo's file was gone or unreadable when last looked at
    // (Storyboard::checkPhotos); the grid marks such a tile.
    bool missing() const { return missing_; }
    void setMissing(bool missing);
    // The engine slide's current properties (rotation, effects), to store.
    QString settings() const { return settingsOf(slide_); }
    // The same of any engine slide, on any thread; "" for none.
    static QString settingsOf(const boost::shared_ptr<orvane::media::slideshow2::slide>& slide);
    const boost::shared_ptr<orvane::media::slideshow2::slide>& engineSlide() const { return slide_; }

    Q_INVOKABLE void rotateCw();
    Q_INVOKABLE void rotateAcw();

signals:
    void changed();
    void photoIdChanged();
    void stateChanged();
    void missingChanged();

private:
    void onOpened(int result);
    void publishThumbnail();

    boost::shared_ptr<orvane::media::slideshow2::slide> slide_;
    QSharedPointer<Base::Qml::ImageProvider> imageProvider_;
    QString filePath_;
    QString photoId_;
    boost::shared_ptr<orvane::Controller> openController_;
    State state_ = InitState;
    bool missing_ = false;
};

} // namespace ViewModel
