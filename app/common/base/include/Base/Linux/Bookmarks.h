#pragma once
// Base::Linux::Bookmarks: what a bookmark of a user-chosen file is. Without a
// sandbox the file's canonical path is the bookmark, and access is possible
// while the file exists. Tests install a recording stand-in
// (Backend::setCurrent).
#include "Base/Linux/Backend.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace Base::Linux {

class Bookmarks : public Backend<Bookmarks> {
public:
    virtual ~Bookmarks() = default;
    virtual bool isBookmarksSupported() = 0;
    // Empty when no bookmark can be made.
    virtual QByteArray createBookmark(const QString& path, bool readOnly) = 0;
    // The bookmarked resource as a file URL text; "" when it does not resolve.
    virtual QString resolveBookmark(const QByteArray& bookmark) = 0;
    virtual bool startAccessingResource(const QString& url) = 0;
    virtual void stopAccessingResource(const QString& url) = 0;

    // Canonical paths.
    static std::unique_ptr<Bookmarks> makeDefault();
};

class CanonicalPathBookmarks : public Bookmarks {
public:
    bool isBookmarksSupported() override;
    QByteArray createBookmark(const QString& path, bool readOnly) override;
    QString resolveBookmark(const QByteArray& bookmark) override;
    bool startAccessingResource(const QString& url) override;
    void stopAccessingResource(const QString& url) override;
};

} // namespace Base::Linux
