// Base::Linux::Bookmarks: canonical paths as bookmarks.
#include "Base/Linux/Bookmarks.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace Base::Linux {
// Every caller gets the canonical-path implementation; no other kind is chosen here.
std::unique_ptr<Bookmarks> Bookmarks::makeDefault()
{
    return std::make_unique<CanonicalPathBookmarks>();
}

bool CanonicalPathBookmarks::isBookmarksSupported()
{
    return true;
}

// The bookmark is the target's canonical path, with symlinks resolved, in the local file-name
// encoding, and readOnly has no effect. A path that does not exist has no canonical form, so its
// bookmark is empty.
QByteArray CanonicalPathBookmarks::createBookmark(const QString& path, bool /*readOnly*/)
{
    return QFile::encodeName(QFileInfo(path).canonicalFilePath());
}

QString CanonicalPathBookmarks::resolveBookmark(const QByteArray& bookmark)
{
    const QString path = QFile::decodeName(bookmark);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return QString();
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

bool CanonicalPathBookmarks::startAccessingResource(const QString& url)
{
    // Only a strict-mode local file URL that still exists succeeds; nothing is opened, so
    // stopAccessingResource has nothing to undo.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isLocalFile() && QFileInfo::exists(parsed.toLocalFile());
}

void CanonicalPathBookmarks::stopAccessingResource(const QString& /*url*/) {}

} // namespace Base::Linux
