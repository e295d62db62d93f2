// Feedback::EventTransport: allowed collector addresses and reply checks.
#include "Feedback/EventTransport.h"

#include "orvane/http/address_rules.h"
#include "orvane/http/host_class.h"
#include "orvane/http/http_records.h"

#include <QUrl>

namespace Feedback::EventTransport {
namespace {

// An empty error code, or one whose value is 200, counts as success, so an HTTP status carried as
// code 200 still passes.
bool isOkCode(const boost::system::error_code& code)
{
    return !code || code.value() == 200;
}

} // namespace

bool isAllowedAddress(const QString& address)
{
    // Delegates to the library rule httpsOrLoopback on the UTF-8 form of the address.
    return orvane::http::httpsOrLoopback(address.toStdString());
}

bool isLoopbackAddress(const QString& address)
{
    // Needs a strictly valid URL with an http or https scheme and a host classed as loopback. Any
    // other scheme to localhost gives false.
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           orvane::http::classifyHost(url.host().toStdString()) == orvane::http::HostClass::loopback;
}

orvane::http::RedirectPolicy redirectPolicy()
{
    // Every redirect target must pass the same httpsOrLoopback rule that isAllowedAddress applies.
    return orvane::http::redirectsPassing(orvane::http::httpsOrLoopback);
}

bool succeeded(const orvane::http::HttpSimpleResponse& response)
{
    // Both the transport error and, when present, the HTTP error must be OK codes for the reply to
    // count.
    return isOkCode(response.error) && (!response.httpError || isOkCode(*response.httpError));
}

} // namespace Feedback::EventTransport
