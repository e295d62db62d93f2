/*
 * Wraps one library photo for QML. Title and file name come from the library object. The thumbnail
 * is decoded once and stored in the shared image provider under a fresh id. Selection is a flag
 * with a change signal. Files are opened or revealed only if they exist under the application's
 * local data folder. The origin page opens only if it is an https URL without user info on the
 * service's current web host or domain.
 */
#include "ViewModel/Photo.h"

#include "Base/FileSystem.h"
#include "Base/Qml/ImageProvider.h"

#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/photo.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

#include <vector>

namespace ViewModel {

Photo::Photo(const boost::shared_ptr<orvane::instagram2::Photo>& photo,
             const QSharedPointer<Base::Qml::ImageProvider>& provider, QObject* parent)
    : QObject(parent), provider_(provider), photo_(photo)
{
}

Photo::~Photo() = default;

QString Photo::title() const
{
    return QString::fromStdWString(photo_->title());
}

QString Photo::photoId() const
{
    // The id is cached. An empty thumbnail returns an empty id and is tried again on the next
    // call.
    if (!id_.isEmpty())
        return id_;
    boost::shared_ptr<std::vector<unsigned char>> bytes;
    photo_->getThumbnail(bytes);
    if (!bytes || bytes->empty())
        return id_;
    // A thumbnail that does not decode still gets an id (with a null pixmap),
    // so the file is not read again on every look.
    const QImage image = QImage::fromData(bytes->data(), int(bytes->size()), "jpg");
    // The id is a random UUID without braces, and it keys the pixmap in the provider.
    id_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (provider_)
        provider_->updatePixmap(id_, QPixmap::fromImage(image));
    return id_;
}

QString Photo::fileName() const
{
    return QString::fromStdWString(photo_->fileName());
}

void Photo::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    emit selectedChanged();
}

void Photo::viewPhoto()
{
    const QString path = fileName();
    if (isInsideLibrary(path))
        Base::FileSystem::open(path);
}

void Photo::showPhoto()
{
    const QString path = fileName();
    if (isInsideLibrary(path))
        Base::FileSystem::show(path);
}

void Photo::showOnInstagram()
{
    const QUrl url(QString::fromStdString(photo_->originUrl()), QUrl::TolerantMode);
    if (isServicePage(url))
        QDesktopServices::openUrl(url);
}

QString Photo::libraryFolder()
{
    return Base::FileSystem::location(QStandardPaths::AppLocalDataLocation, true, false);
}

bool Photo::isInsideLibrary(const QString& path)
{
    // Canonical paths resolve links and "..", so a path is judged by where it really points. A
    // missing file or folder yields an empty canonical path and the check fails.
    const QString root = QFileInfo(libraryFolder()).canonicalFilePath();
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    // The added '/' stops a sibling such as ".../Data2/x" from matching the root ".../Data".
    return !root.isEmpty() && file.isFile() && canonical.startsWith(root + QLatin1Char('/'));
}

bool Photo::isServicePage(const QUrl& url)
{
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty())
        return false;
    const auto& hosts = orvane::instagram::ServiceHosts::current();
    // The lowercased host must equal the web host or the domain exactly; any other subdomain is
    // refused.
    const QString host = url.host().toLower();
    return host == QString::fromStdString(hosts.webHost) || host == QString::fromStdString(hosts.domain);
}

} // namespace ViewModel
