#pragma once
// The objects of the news feed, as QML reads them (all properties constant):
// a story (Feedback::NewsFragment) with its slides (Feedback::NewsSlideItem),
// each with its content elements, of which the only kind is a button
// (Feedback::NewsContentButtonItem). Parentless, shared by QSharedPointer:
// the news list holds the stories, a story its slides, a slide its elements;
// the list properties hand QML plain pointers to the same objects.
#include "Feedback/NewsContentAbstractItem.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QUuid>

namespace Feedback {

class NewsContentButtonItem : public NewsContentAbstractItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
public:
    NewsContentButtonItem(const QString& text, const QString& url) : text_(text), url_(url) {}

    Type type() const override { return Button; }
    const QString& text() const { return text_; }
    const QString& url() const { return url_; }

    // Opens the button's web page with the interface language added; an
    // address that is no web page opens nothing.
    Q_INVOKABLE void trigger();

private:
    const QString text_;
    const QString url_;
};

class NewsSlideItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ itemCount CONSTANT)
    Q_PROPERTY(QString background READ background CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(int durationMs READ durationMs CONSTANT)
    Q_PROPERTY(QList<QObject*> items READ items CONSTANT)
public:
    NewsSlideItem(const QString& background, const QString& text, int durationMs,
                  QList<QSharedPointer<NewsContentAbstractItem>> items);

    int itemCount() const { return items_.size(); }
    const QString& background() const { return background_; }
    const QString& text() const { return text_; }
    int durationMs() const { return durationMs_; }
    QList<QObject*> items() const;

private:
    const QString background_;
    const QString text_;
    const int durationMs_;
    const QList<QSharedPointer<NewsContentAbstractItem>> items_;
};

class NewsFragment : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString previewImage READ previewImage CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)
    Q_PROPERTY(QDateTime timestamp READ timestamp CONSTANT)
    Q_PROPERTY(QUuid id READ id CONSTANT)
    Q_PROPERTY(int slideCount READ slideCount CONSTANT)
    Q_PROPERTY(QList<QObject*> slides READ slides CONSTANT)
public:
    NewsFragment(const QString& title, const QString& previewImage, const QString& url, const QDateTime& timestamp,
                 const QUuid& id, QList<QSharedPointer<NewsSlideItem>> slides);

    const QString& title() const { return title_; }
    const QString& previewImage() const { return previewImage_; }
    const QString& url() const { return url_; }
    const QDateTime& timestamp() const { return timestamp_; }
    const QUuid& id() const { return id_; }
    int slideCount() const { return slides_.size(); }
    QList<QObject*> slides() const;

private:
    const QString title_;
    const QString previewImage_;
    const QString url_;
    const QDateTime timestamp_;
    const QUuid id_;
    const QList<QSharedPointer<NewsSlideItem>> slides_;
};

} // namespace Feedback
