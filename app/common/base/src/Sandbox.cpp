// Base::Sandbox: stored bookmarks and access counts.
#include "Base/Sandbox.h"

#include "Base/Linux/Bookmarks.h"

#include <QMap>
#include <QSettings>

namespace Base {
namespace {

constexpr char group[] = "Sandbox/resources";

struct State {
    bool loaded = false;
    QMap<QString, QByteArray> bookmarks;   // resource path -> bookmark
    QMap<QString, int> accesses;           // resource path -> open accesses
};

State& state()
{
    static State s;
    return s;
}

// The key is the path's UTF-8 in Base64. The settings take "/" as a group
// separator (and drop a final one), so a key whose Base64 holds "/" is written
// with the URL-safe alphabet ("-" and "_"), which cannot be mistaken for the
// standard one.
QString keyOf(const QString& path)
{
    const QByteArray standard = path.toUtf8().toBase64();
    return QString::fromLatin1(standard.contains('/') ? path.toUtf8().toBase64(QByteArray::Base64UrlEncoding)
                                                      : standard);
}

QString pathOf(const QString& key)
{
    const QByteArray text = key.toLatin1();
    const bool urlSafe = text.contains('-') || text.contains('_');
    return QString::fromUtf8(QByteArray::fromBase64(
        text, urlSafe ? QByteArray::Base64UrlEncoding : QByteArray::Base64Encoding));
}

void loadBookmarks()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(group));
    for (const QString& key : settings.childKeys())
        state().bookmarks.insert(pathOf(key), settings.value(key).toByteArray());
    state().loaded = true;
}

void storeBookmarks()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(group));
    for (auto it = state().bookmarks.cbegin(); it != state().bookmarks.cend(); ++it)
        settings.setValue(keyOf(it.key()), it.value());
}

} // namespace

bool Sandbox::startAccessingResource(const QString& resource)
{
    if (!state().loaded)
        loadBookmarks();
    Linux::Bookmarks& system = Linux::Bookmarks::current();
    if (!system.isBookmarksSupported())
        return false;
    if (!state().bookmarks.contains(resource)) {
        const QByteArray bookmark = system.createBookmark(resource, false);
        if (bookmark.isEmpty())
            return false;
        state().bookmarks.insert(resource, bookmark);
        storeBookmarks();
    }
    if (!system.startAccessingResource(system.resolveBookmark(state().bookmarks.value(resource))))
        return false;
    ++state().accesses[resource];
    return true;
}

void Sandbox::stopAccessingResource(const QString& resource)
{
    Linux::Bookmarks& system = Linux::Bookmarks::current();
    if (!system.isBookmarksSupported() || !state().bookmarks.contains(resource))
        return;
    const auto count = state().accesses.find(resource);
    if (count == state().accesses.end() || *count <= 0)
        return;
    if (--*count == 0)
        system.stopAccessingResource(system.resolveBookmark(state().bookmarks.value(resource)));
}

} // namespace Base
