#pragma once
// ViewModel::Main: the main window's view model and the owner of the others.
// It creates the one slideshow document with the application's engine
// settings and the storyboard, music, settings, render and preview view
// models around it, offers the Help menu's web links, and raises the main
// window when a render ends. QML: the uncreatable "MainViewModel" of "orvane.application".
#include "AppUtils/Qml/AdReceiver.h"
#include "AppUtils/Qml/MainViewModel.h"
#include "ViewModel/Convert.h"
#include "ViewModel/Music.h"
#include "ViewModel/PhotoLibrary.h"
#include "ViewModel/Player.h"
#include "ViewModel/Settings.h"
#include "ViewModel/Storyboard.h"

#include "orvane/media/media_settings.h"

#include <QSharedPointer>

#include <boost/shared_ptr.hpp>

#include <memory>

class QQuickImageProvider;

namespace orvane {
class Log;
namespace http {
class HttpRequestsPool;
}
namespace media::slideshow2 {
class slideshow;
}
} // namespace orvane

namespace Base::Qml {
class ImageProvider;
}

namespace ViewModel {

class Main : public AppUtils::Qml::MainViewModel {
    Q_OBJECT
    Q_PROPERTY(AppUtils::Qml::AdReceiver* adReceiver READ adReceiver CONSTANT)
    Q_PROPERTY(QQuickImageProvider* bannerProvider READ bannerProvider CONSTANT)
    Q_PROPERTY(QQuickImageProvider* photoProvider READ photoProvider CONSTANT)
    Q_PROPERTY(PhotoLibrary* photoLibraryViewModel READ photoLibraryViewModel CONSTANT)
    Q_PROPERTY(Storyboard* storyboardViewModel READ storyboardViewModel CONSTANT)
    Q_PROPERTY(Music* musicViewModel READ musicViewModel CONSTANT)
    Q_PROPERTY(Settings* settingsViewModel READ settingsViewModel CONSTANT)
    Q_PROPERTY(Convert* convertViewModel READ convertViewModel CONSTANT)
    Q_PROPERTY(Player* playerViewModel READ playerViewModel CONSTANT)
public:
    // The SDK log is for the photo library's store; the request pool is not
    // used (the store has an HTTP context of its own).
    Main(const boost::shared_ptr<orvane::Log>& sdkLog,
         const QSharedPointer<orvane::http::HttpRequestsPool>& requestsPool,
         const QSharedPointer<SoftwareUpdate::Manager>& updateManager,
         std::unique_ptr<Feedback::MessageCenter> messageCenter, std::unique_ptr<Feedback::NewsCenter> newsCenter);
    ~Main() override;

    // What the slideshow document is created with: thumbnail size, orientation
    // correction and the face cascade of ":/profile/facedetect" when it exists.
    static orvane::media_settings_ptr engineSettings();

    AppUtils::Qml::AdReceiver* adReceiver() { return &adReceiver_; }
    QQuickImageProvider* bannerProvider() const;
    QQuickImageProvider* photoProvider() const;
    PhotoLibrary* photoLibraryViewModel() const;
    Storyboard* storyboardViewModel() const;
    Music* musicViewModel() const;
    Settings* settingsViewModel() const;
    Convert* convertViewModel() const;
    Player* playerViewModel() const;

    Q_INVOKABLE void showSite();
    Q_INVOKABLE void showHelpCenter();
    Q_INVOKABLE void showVideoTutorial();
    Q_INVOKABLE void showFeedback();
    Q_INVOKABLE void showSupport();
    Q_INVOKABLE void showFacebook();
    Q_INVOKABLE void showTwitter();
    Q_INVOKABLE void showReddit();
    Q_INVOKABLE void showYoutube();
    Q_INVOKABLE void showInstagram();

protected slots:
    // The photo library's selection, in grid order, appended as slides.
    void onAddInstagramPhotosRequested();

private:
    void onConvertStateChanged();

    boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow_;
    AppUtils::Qml::AdReceiver adReceiver_;
    QSharedPointer<Base::Qml::ImageProvider> photoProvider_;
    std::unique_ptr<PhotoLibrary> photoLibrary_;
    QSharedPointer<Storyboard> storyboard_;
    QSharedPointer<Music> music_;
    QSharedPointer<Settings> settings_;
    std::unique_ptr<Convert> convert_;
    std::unique_ptr<Player> player_;
};

} // namespace ViewModel
