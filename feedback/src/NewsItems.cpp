// The story, slide and button objects of the news feed.
#include "Feedback/NewsItems.h"

#include "Feedback/WebLink.h"

namespace Feedback {
namespace {

// Raw pointers for the meta-object property. The shared pointers in the owning item keep the
// objects alive, so they stay valid only while that item holds them.
template <typename T>
QList<QObject*> plainPointers(const QList<QSharedPointer<T>>& shared)
{
    QList<QObject*> out;
    for (const auto& item : shared)
        out << item.data();
    return out;
}

} // namespace

void NewsContentButtonItem::trigger()
{
    // Opens the button's address with the locale option requested.
    WebLink::openDecorated(url_, UrlParams::LocaleOption);
}

NewsSlideItem::NewsSlideItem(const QString& background, const QString& text, int durationMs,
                             QList<QSharedPointer<NewsContentAbstractItem>> items)
    : background_(background), text_(text), durationMs_(durationMs), items_(std::move(items))
{
}

QList<QObject*> NewsSlideItem::items() const
{
    // Same objects as items_, as plain QObject pointers.
    return plainPointers(items_);
}

NewsFragment::NewsFragment(const QString& title, const QString& previewImage, const QString& url,
                           const QDateTime& timestamp, const QUuid& id, QList<QSharedPointer<NewsSlideItem>> slides)
    : title_(title), previewImage_(previewImage), url_(url), timestamp_(timestamp), id_(id), slides_(std::move(slides))
{
}

QList<QObject*> NewsFragment::slides() const
{
    // Same objects as slides_, as plain QObject pointers.
    return plainPointers(slides_);
}

} // namespace Feedback
