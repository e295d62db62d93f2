#pragma once
// Feedback::NewsCenter: the news stories feed with its list model (role
// "object": a Feedback::NewsFragment). `update` downloads the news document
// (a plain GET of the centre's own address through the request pool); the
// next download follows on the centre's timer, 1 hour after a document was
// read and 6 hours after a failure. An `update` while a download is pending
// sends nothing; with no address nothing is fetched.
//
// GUI thread only; the reply is handled there.
#include "Base/Logger.h"
#include "Base/NotifyListModel.h"
#include "Feedback/FeedbackChannel.h"
#include "Feedback/NewsItems.h"

#include "orvane/http/http_records.h"

#include <nlohmann/json_fwd.hpp>

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QVector>

class QTimer;

namespace orvane::http {
class HttpRequestsPool;
}

namespace Base {
class NotifyList;
}

namespace Feedback {

class NewsCenter : public QObject {
    Q_OBJECT
    Q_PROPERTY(Base::NotifyListModel* news READ news CONSTANT)
public:
    // Bodies above this size are not read (as if they were no JSON).
    static constexpr int kMaxDocumentBytes = 1 << 20;

    NewsCenter(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, const QString& address);
    ~NewsCenter() override;

    Base::NotifyListModel* news() const { return model_; }
    const QString& address() const { return address_; }

    // Opens a story's web page (web pages only), decorated with the URL parameters.
    Q_INVOKABLE void open(const QString& url);

    void processResponse(const orvane::http::HttpSimpleResponse& response);
    // Reads a document into the news list; false (list kept) when it is rejected.
    bool parse(const nlohmann::json& document);

public slots:
    void update();

private:
    bool parseNewsNode(const nlohmann::json& document);
    bool parseSlideNode(const nlohmann::json& value, QList<QSharedPointer<NewsSlideItem>>& slides);
    bool parseSlideItemNode(const nlohmann::json& value, QList<QSharedPointer<NewsContentAbstractItem>>& items);
    void parseNewsContentButtonItem(const nlohmann::json& value, QList<QSharedPointer<NewsContentAbstractItem>>& items);

    const QSharedPointer<orvane::http::HttpRequestsPool> pool_;
    const QString address_;
    const orvane::http::HttpSimpleRequest request_;
    Base::NotifyList* list_;
    Base::NotifyListModel* model_;
    const Base::Logger<FeedbackChannel, NewsCenter> log_;
    QTimer* const updateTimer_;
    bool pending_ = false;
};

} // namespace Feedback
