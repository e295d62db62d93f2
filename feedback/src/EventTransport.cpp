// Feedback::EventTransport: allowed collector addresses and reply checks.
#include "Feedback/EventTransport.h"

#include "orvane/http/http_records.h"

#include <QHostAddress>
#include <QUrl>

namespace Feedback::EventTransport {
namespace {

bool isOkCode(const boost::system::error_code& code)
{
    return !code || code.value() == 200;
}

bool isHttps(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

} // namespace

bool isAllowedAddress(const QString& address)
{
    return isLoopbackAddress(address) || isHttps(QUrl(address, QUrl::StrictMode));
}

bool isLoopbackAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!isHttps(url) && !(url.isValid() && url.scheme() == QLatin1String("http")))
        return false;
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

bool succeeded(const orvane::http::HttpSimpleResponse& response)
{
    return isOkCode(response.error) && (!response.httpError || isOkCode(*response.httpError));
}

} // namespace Feedback::EventTransport
