#pragma once
// Feedback::NewsCenter: the news stories feed with its list model (role
// "object"). This build fetches nothing: `update` sends no request and the
// list stays empty.
#include "Base/NotifyListModel.h"

#include <QObject>
#include <QSharedPointer>
#include <QString>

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
    NewsCenter(const QSharedPointer<orvane::http::HttpRequestsPool>& pool, const QString& address);
    ~NewsCenter() override;

    Base::NotifyListModel* news() const { return model_; }
    const QString& address() const { return address_; }

    // Opens a story's web page (http and https only), decorated with the
    // URL parameters.
    Q_INVOKABLE void open(const QString& url);

public slots:
    void update();

private:
    const QSharedPointer<orvane::http::HttpRequestsPool> pool_;
    const QString address_;
    Base::NotifyList* list_;
    Base::NotifyListModel* model_;
};

} // namespace Feedback
