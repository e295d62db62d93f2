#include "AppUtils/PoolRequestRunner.h"

#include "orvane/http/address_rules.h"
#include "orvane/http/http_error.h"
#include "orvane/http/http_requests_pool.h"

namespace AppUtils {

PoolRequestRunner::PoolRequestRunner(QSharedPointer<orvane::http::HttpRequestsPool> pool) : pool_(std::move(pool)) {}

void PoolRequestRunner::get(const QUrl& url, std::function<void(const Response&)> done)
{
    orvane::http::HttpSimpleRequest request;
    request.url = url.toString(QUrl::FullyEncoded).toStdString();
    // Its caller, the crash settings, has no address rule of its own: its
    // redirects stay on https.
    request.redirectPolicy = orvane::http::redirectsPassing(orvane::http::httpsOnly);
    pool_->performRequest(request, true, [done = std::move(done)](const orvane::http::HttpSimpleResponse& answer) {
        // The asynchronous path reports the opening (a status other than 200
        // as an "orvane.http" code) apart from the transfer's end.
        Response response;
        const boost::system::error_code opening = answer.httpError.value_or(boost::system::error_code());
        if (!answer.error) {
            if (!opening)
                response.status = 200;
            else if (opening.category() == orvane::http::get_http_error_category())
                response.status = opening.value();
        }
        if (response.status != 0)
            response.body = QByteArray::fromStdString(answer.content);
        if (done)
            done(response);
    });
}

} // namespace AppUtils
