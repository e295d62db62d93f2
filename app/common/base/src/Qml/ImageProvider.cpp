// Base::Qml::ImageProvider
#include "Base/Qml/ImageProvider.h"

#include <QMutexLocker>

#include <algorithm>
#include <vector>

namespace Base::Qml {

namespace {

// Number of stores between trims when the cache has no positive limit.
constexpr int defaultTrimStep = 1000;

} // namespace

// A pixmap provider. Entries are keyed by id and stamped with a rising use counter. The mutex
// guards the entries, the counter and the limits.
ImageProvider::ImageProvider(Qt::AspectRatioMode mode)
    : QQuickImageProvider(QQuickImageProvider::Pixmap), aspectRatioMode_(mode)
{
}

ImageProvider::~ImageProvider() = default;

int ImageProvider::cacheLimit() const
{
    QMutexLocker lock(&mutex_);
    return cacheLimit_;
}

// The trim step is half the limit, at least 1: a limit of 100 trims every 50 stores, a limit of 1
// every store. A zero or negative limit disables trimming.
void ImageProvider::setCacheLimit(int limit)
{
    QMutexLocker lock(&mutex_);
    if (limit == cacheLimit_)
        return;
    cacheLimit_ = limit;
    trimStep_ = limit > 0 ? std::max(limit / 2, 1) : defaultTrimStep;
    trimLocked();
}

// A null pixmap removes the id. Each store takes a fresh counter value and so becomes the most
// recently used.
void ImageProvider::updatePixmap(QString id, const QPixmap& pixmap)
{
    QMutexLocker lock(&mutex_);
    if (pixmap.isNull()) {
        entries_.remove(id);
        return;
    }
    entries_.insert(id, Entry{pixmap, ++useCounter_});
    // The sort of all identifiers runs only once per trim step of stores.
    if (insertions_++ >= trimStep_) {
        insertions_ = 0;
        trimLocked();
    }
}

bool ImageProvider::containsPixmap(QString id) const
{
    QMutexLocker lock(&mutex_);
    return entries_.contains(id);
}

void ImageProvider::removePixmap(QString id)
{
    QMutexLocker lock(&mutex_);
    entries_.remove(id);
}

void ImageProvider::updateCache()
{
    QMutexLocker lock(&mutex_);
    trimLocked();
}

// The caller must hold the mutex. nth_element moves the excess smallest counters, which are the
// least recently used, to the front; the counters are unique, so ties cannot occur. With 130
// entries and a limit of 100, the 30 oldest are removed.
void ImageProvider::trimLocked()
{
    if (cacheLimit_ <= 0 || entries_.size() <= cacheLimit_)
        return;
    std::vector<std::pair<quint64, QString>> byUse;
    byUse.reserve(size_t(entries_.size()));
    for (auto it = entries_.cbegin(); it != entries_.cend(); ++it)
        byUse.emplace_back(it->lastUse, it.key());
    const auto excess = byUse.size() - size_t(cacheLimit_);
    std::nth_element(byUse.begin(), byUse.begin() + excess, byUse.end());
    for (size_t i = 0; i < excess; ++i)
        entries_.remove(byUse[i].second);
}

// Reading stamps lastUse, so trimming drops the least recently used entries rather than the oldest
// stored. size reports the stored size, not the scaled one. An unknown id gives a null pixmap and
// 0x0. Scaling happens only when both requested dimensions are positive.
QPixmap ImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    QPixmap pixmap;
    {
        QMutexLocker lock(&mutex_);
        auto it = entries_.find(id);
        if (it != entries_.end()) {
            pixmap = it->pixmap;
            it->lastUse = ++useCounter_;
        }
    }
    if (size)
        *size = pixmap.isNull() ? QSize(0, 0) : pixmap.size();
    // Scaled outside the lock, on the copy.
    if (pixmap.width() > 0 && pixmap.height() > 0 && requestedSize.width() > 0
        && requestedSize.height() > 0)
        return pixmap.scaled(requestedSize, aspectRatioMode_, transformationMode_);
    return pixmap;
}

} // namespace Base::Qml
