// Base::Sandbox: bookmarks made once and stored, accesses counted.
#include "Base/Linux/Bookmarks.h"
#include "Base/Sandbox.h"

#include "installed_backend.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QSettings>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

using Base::Sandbox;

// Records what the sandbox asks of the system; bookmarks are "bm:" + path.
class RecordingBookmarks : public Base::Linux::Bookmarks {
public:
    struct Calls {
        int created = 0;
        QStringList started, stopped;
    };
    explicit RecordingBookmarks(Calls& calls) : calls_(calls) {}
    bool isBookmarksSupported() override { return true; }
    // Any path under /refused gets an empty bookmark, which is the refusal case: the test then
    // expects startAccessingResource to fail and no key to be stored.
    QByteArray createBookmark(const QString& path, bool) override
    {
        ++calls_.created;
        return path.startsWith(QLatin1String("/refused")) ? QByteArray() : "bm:" + path.toUtf8();
    }
    // Drops the three-byte prefix, so "bm:/stored/place" resolves to "/stored/place"; the started
    // list therefore shows where a bookmark points, not the path that was asked for.
    QString resolveBookmark(const QByteArray& bookmark) override { return QString::fromUtf8(bookmark.mid(3)); }
    bool startAccessingResource(const QString& url) override
    {
        calls_.started << url;
        return true;
    }
    void stopAccessingResource(const QString& url) override { calls_.stopped << url; }

private:
    Calls& calls_;
};

struct InstalledBookmarks {
    RecordingBookmarks::Calls calls;
    framory::test::InstalledBackend<Base::Linux::Bookmarks> backend{std::make_unique<RecordingBookmarks>(calls)};
};

// The settings key each bookmark is expected under: the group plus the Base64 of the UTF-8 path.
// The alphabet argument builds the URL-safe form for paths whose Base64 holds a slash.
QString storedKey(const QString& path, QByteArray::Base64Options alphabet = QByteArray::Base64Encoding)
{
    return QStringLiteral("Sandbox/resources/") + QString::fromLatin1(path.toUtf8().toBase64(alphabet));
}

TEST(Sandbox, CountsAccessesAndClosesWithTheLast)
{
    InstalledBookmarks system;
    const QString photo = QStringLiteral("/photos/counted.jpg");
    Sandbox::stopAccessingResource(photo);                      // never started: nothing
    EXPECT_TRUE(Sandbox::startAccessingResource(photo));
    EXPECT_TRUE(Sandbox::startAccessingResource(photo));
    EXPECT_EQ(system.calls.created, 1);
    EXPECT_EQ(QSettings().value(storedKey(photo)).toByteArray(), "bm:" + photo.toUtf8());

    // Two starts made the count two, so this first stop only lowers it and the system hears
    // nothing; the second stop reaches the system once, and a third finds nothing left to stop.
    Sandbox::stopAccessingResource(photo);
    EXPECT_TRUE(system.calls.stopped.isEmpty());
    Sandbox::stopAccessingResource(photo);
    EXPECT_EQ(system.calls.stopped, QStringList{photo});
    Sandbox::stopAccessingResource(photo);
    EXPECT_EQ(system.calls.stopped.size(), 1);

    EXPECT_FALSE(Sandbox::startAccessingResource(QStringLiteral("/refused/file")));
    EXPECT_FALSE(QSettings().contains(storedKey(QStringLiteral("/refused/file"))));

    // "/a/b??" is "L2EvYj8/" in Base64: a slash the settings would take for a
    // group, so its key uses the URL-safe alphabet.
    EXPECT_TRUE(Sandbox::startAccessingResource(QStringLiteral("/a/b??")));
    EXPECT_EQ(QSettings().value(QStringLiteral("Sandbox/resources/L2EvYj8_")).toByteArray(), "bm:/a/b??");
}

TEST(Sandbox, FindsBookmarksStoredInAnEarlierRun)
{
    const QString earlier = QStringLiteral("/photos/ete.jpg");   // "L3Bob3Rvcy9ldGUuanBn"
    const QString slashed = QStringLiteral("/a/b??");
    {
        QSettings settings;
        settings.setValue(storedKey(earlier), QByteArray("bm:/stored/place"));
        settings.setValue(storedKey(slashed, QByteArray::Base64UrlEncoding), QByteArray("bm:/stored/other"));
    }
    InstalledBookmarks system;
    EXPECT_TRUE(Sandbox::startAccessingResource(earlier));
    EXPECT_TRUE(Sandbox::startAccessingResource(slashed));
    EXPECT_EQ(system.calls.created, 0);
    EXPECT_EQ(system.calls.started, (QStringList{QStringLiteral("/stored/place"), QStringLiteral("/stored/other")}));
}

TEST(Sandbox, CanonicalPathsAreTheBookmarksOnThisSystem)
{
    framory::test::TempDir dir;
    const QString folder = QString::fromStdString(dir.path().string());
    QDir().mkpath(folder + QStringLiteral("/real"));
    QFile::link(folder + QStringLiteral("/real"), folder + QStringLiteral("/link"));
    // The real backend: a bookmark is the encoded canonical path, so the link yields its target
    // and a missing path yields an empty bookmark.
    Base::Linux::CanonicalPathBookmarks bookmarks;
    const QByteArray bookmark = bookmarks.createBookmark(folder + QStringLiteral("/link"), false);
    EXPECT_EQ(bookmark, QFile::encodeName(QDir(folder + QStringLiteral("/real")).canonicalPath()));
    EXPECT_TRUE(bookmarks.createBookmark(folder + QStringLiteral("/missing"), false).isEmpty());

    EXPECT_TRUE(Sandbox::startAccessingResource(folder + QStringLiteral("/link")));
    // Removing the target makes the bookmark stale: it resolves to nothing, and a new start on the
    // link is refused.
    QDir(folder + QStringLiteral("/real")).removeRecursively();
    EXPECT_TRUE(bookmarks.resolveBookmark(bookmark).isEmpty());
    EXPECT_FALSE(Sandbox::startAccessingResource(folder + QStringLiteral("/link")));   // stale: refused
}

} // namespace
