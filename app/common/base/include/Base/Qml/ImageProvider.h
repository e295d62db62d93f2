#pragma once
// Base::Qml::ImageProvider: a pixmap cache keyed by text identifiers that is
// also the QML image provider serving it.
//
// A view model stores a pixmap with updatePixmap(id, pixmap); a QML Image with
// the source "image://<provider name>/<id>" receives it scaled to the size
// the item asks for. Engines delete their providers, so they are given a
// Base::Qml::ProxyImageProvider over a shared cache, never the cache itself.
// Thread-safe: QML requests pixmaps from its own threads while view models
// store them.
#include <QMap>
#include <QMutex>
#include <QPixmap>
#include <QQuickImageProvider>

namespace Base::Qml {

class ImageProvider : public QQuickImageProvider {
public:
    explicit ImageProvider(Qt::AspectRatioMode mode);
    ~ImageProvider() override;

    // Maximum number of entries, 0 or below for no limit (the default, -1).
    // The cache is trimmed to the limit, least recently used first, once per
    // limit / 2 stores; in between it may hold more.
    int cacheLimit() const;
    void setCacheLimit(int limit);

    // Stores (or replaces) the pixmap under the identifier. A null pixmap
    // removes the identifier: that is how a view model lets go of an image it
    // replaced under a new identifier.
    void updatePixmap(QString id, const QPixmap& pixmap);
    bool containsPixmap(QString id) const;
    void removePixmap(QString id);
    // Trims the cache to its limit now.
    void updateCache();

    // The cached pixmap scaled to a positive requested size (else as stored);
    // `size` gets the stored size, 0 x 0 for a miss.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    void trimLocked();

    struct Entry {
        QPixmap pixmap;
        quint64 lastUse; // use counter, larger = more recent
    };

    mutable QMutex mutex_;
    QMap<QString, Entry> entries_;
    quint64 useCounter_ = 0;
    int cacheLimit_ = -1;
    int insertions_ = 0;
    int trimStep_ = 1000;
    const Qt::TransformationMode transformationMode_ = Qt::SmoothTransformation;
    const Qt::AspectRatioMode aspectRatioMode_;
};

} // namespace Base::Qml
