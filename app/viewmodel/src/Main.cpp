/*
 * Builds and owns the application's top-level view model. One slideshow engine, made from fixed
 * engine settings, is shared by the storyboard, music, settings, convert and player view models.
 * One image provider is shared by the photo library, storyboard and convert. The library's request
 * to add its selection is turned into storyboard slides, and a render that ends raises an alert.
 * The destructor tears the children down in a fixed order, with the engine last, and the show
 * methods open application links or the feedback channel.
 */
#include "ViewModel/Main.h"

#include "ViewModel/Convert.h"
#include "ViewModel/Music.h"
#include "ViewModel/Photo.h"
#include "ViewModel/Settings.h"
#include "ViewModel/Storyboard.h"

#include "Base/Qml/ImageProvider.h"
#include "Feedback/Communication.h"
#include "Feedback/MessageCenter.h"
#include "Zelvo/ApplicationLinks.h"

#include "orvane/slideshow2/settings_keys.h"
#include "orvane/slideshow2/slideshow.h"
#include "orvane/slideshow2/slideshow_create.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace ViewModel {

namespace {

// Opens the link the installed family provider gives now; nothing without one.
template <typename Link>
void openLink(Link link)
{
    // TolerantMode lets QUrl accept and correct common mistakes in the link text, such as
    // unencoded spaces, instead of rejecting it.
    if (const Zelvo::ApplicationLinks* links = Zelvo::ApplicationLinks::instance())
        QDesktopServices::openUrl(QUrl(link(*links), QUrl::TolerantMode));
}

} // namespace

Main::Main(const boost::shared_ptr<orvane::Log>& sdkLog,
           const QSharedPointer<orvane::http::HttpRequestsPool>& /*requestsPool*/,
           const QSharedPointer<SoftwareUpdate::Manager>& updateManager,
           std::unique_ptr<Feedback::MessageCenter> messageCenter, std::unique_ptr<Feedback::NewsCenter> newsCenter)
    : AppUtils::Qml::MainViewModel(updateManager, std::move(messageCenter), std::move(newsCenter), QString())
{
    // Made before the view models that take it, so the library, storyboard and convert all hold
    // this same provider.
    photoProvider_ = QSharedPointer<Base::Qml::ImageProvider>::create(Qt::IgnoreAspectRatio);
    photoLibrary_ = std::make_unique<PhotoLibrary>(sdkLog, photoProvider_);
    aboutRecord().setCompany(QStringLiteral("Orvane"));
    // Every view model below gets this one engine, so it must exist before any of them is built.
    slideshow_ = orvane::media::slideshow2::slideshow_create::create(engineSettings());
    storyboard_ = QSharedPointer<Storyboard>::create(slideshow_, photoProvider_);
    music_ = QSharedPointer<Music>::create(slideshow_);
    settings_ = QSharedPointer<Settings>::create(slideshow_, updateManager);
    // Convert takes the storyboard and settings, so those two must already be created.
    convert_ = std::make_unique<Convert>(slideshow_, storyboard_, settings_, photoProvider_);
    player_ = std::make_unique<Player>(slideshow_);
    // The base class may hold no message center; only an existing one is started.
    if (Feedback::MessageCenter* center = this->messageCenter())
        center->start();
    connect(convert_.get(), &Convert::stateChanged, this, &Main::onConvertStateChanged);
    // The library only emits the request; the slides are added by onAddInstagramPhotosRequested
    // from the current stack's selection.
    connect(photoLibrary_.get(), &PhotoLibrary::addSelectionRequested, this, &Main::onAddInstagramPhotosRequested);
}

Main::~Main()
{
    // The render's last state change, while it is torn down, raises no alert.
    disconnect(convert_.get(), nullptr, this, nullptr);
    // Player and convert go first. Convert holds the storyboard and settings, so its references
    // are dropped before Main drops its own below.
    player_.reset();
    convert_.reset();
    // The storyboard goes last of the three: it saves itself as it goes.
    settings_.reset();
    music_.reset();
    storyboard_.reset();
    photoLibrary_.reset();
    photoProvider_.reset();
    // Reset only after every view model holding the engine, so Main's reference to it is the last
    // one released here.
    slideshow_.reset();
}

// Thumbnails are capped at 180 px on their longer side, and orientation correction is on. The
// face-detection cascade is read as text from the resource; if the resource cannot be opened, that
// key is left unset.
orvane::media_settings_ptr Main::engineSettings()
{
    namespace keys = orvane::media::slideshow2::keys;
    auto settings = orvane::media_settings::create();
    settings->set_param(keys::kThumbnailMaxSideLength, std::to_string(180));
    settings->set_param(keys::kCorrectOrientation, "1");
    QFile cascade(QStringLiteral(":/profile/facedetect"));
    if (cascade.open(QIODevice::ReadOnly | QIODevice::Text))
        settings->set_param(keys::kFaceDetectXml, cascade.readAll().toStdString());
    return settings;
}

QQuickImageProvider* Main::bannerProvider() const
{
    return adReceiver_.bannerProvider();
}

QQuickImageProvider* Main::photoProvider() const
{
    return photoProvider_.data();
}

PhotoLibrary* Main::photoLibraryViewModel() const
{
    return photoLibrary_.get();
}

// Does nothing without a current stack. Items that are not Photo are skipped. Slides are added in
// the order selectedPhotos gives, which is by grid row.
void Main::onAddInstagramPhotosRequested()
{
    PhotoStack* stack = photoLibrary_->photoStack();
    if (!stack)
        return;
    for (const auto& item : stack->selectedPhotos()) {
        if (auto* photo = qobject_cast<Photo*>(item.data()))
            storyboard_->addSlide(photo->fileName(), QString());
    }
}

Storyboard* Main::storyboardViewModel() const
{
    return storyboard_.data();
}

Music* Main::musicViewModel() const
{
    return music_.data();
}

Settings* Main::settingsViewModel() const
{
    return settings_.data();
}

Convert* Main::convertViewModel() const
{
    return convert_.get();
}

Player* Main::playerViewModel() const
{
    return player_.get();
}

void Main::onConvertStateChanged()
{
    const Convert::State state = convert_->state();
    // Only the two end states raise an alert, with empty text; every other state change is
    // ignored.
    if (state == Convert::DoneState || state == Convert::ErrorState)
        receiveAlert(QString());
}

void Main::showSite()
{
    openLink([](const Zelvo::ApplicationLinks& links) { return links.webUrl(); });
}

void Main::showHelpCenter()
{
    openLink([](const Zelvo::ApplicationLinks& links) { return links.webHelpUrl(); });
}

void Main::showVideoTutorial()
{
    openLink([](const Zelvo::ApplicationLinks& links) { return links.webVideoTutorial(); });
}

void Main::showFeedback()
{
    openLink([](const Zelvo::ApplicationLinks& links) { return links.webFeedbackUrl(); });
}

void Main::showSupport()
{
    // Support goes through the feedback channel, not through an application link.
    Feedback::Communication::leaveFeedback(QString());
}

void Main::showFacebook()
{
    openLink([](const Zelvo::ApplicationLinks& links) { return links.webFacebookUrl(); });
}

void Main::showTwitter()
{
    openLink([](const Zelvo::ApplicationLinks& links) { return links.webTwitterUrl(); });
}

void Main::showReddit()
{
    openLink([](const Zelvo::ApplicationLinks& links) { return links.webRedditUrl(); });
}

void Main::showYoutube()
{
    openLink([](const Zelvo::ApplicationLinks& links) { return links.webYouTubeUrl(); });
}

void Main::showInstagram()
{
    openLink([](const Zelvo::ApplicationLinks& links) { return links.webInstagramUrl(); });
}

} // namespace ViewModel
