#pragma once
// The base library's request runner over the application's request pool:
// one asynchronous GET whose status and body come back to the caller.
#include "Base/RequestRunner.h"

#include <QSharedPointer>

namespace orvane::http {
class HttpRequestsPool;
}

namespace AppUtils {

class PoolRequestRunner : public Base::RequestRunner {
public:
    explicit PoolRequestRunner(QSharedPointer<orvane::http::HttpRequestsPool> pool);
    void get(const QUrl& url, std::function<void(const Response&)> done) override;

private:
    QSharedPointer<orvane::http::HttpRequestsPool> pool_;
};

} // namespace AppUtils
