// The program entry: the product description, the SDK, the application's
// HTTP context, then the start-up chain, whose run is the whole process.
#include "Framory/AppInitializer.h"
#include "Framory/Product.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_requests_pool.h"
#include "orvane/orvane_initialize.h"

int main(int argc, char* argv[])
{
    const AppUtils::ApplicationDesc desc = Framory::Product::description();
    orvane::orvane_initialize();
    orvane::http::HttpApplicationContext httpContext{boost::function<void(boost::exception_ptr)>()};
    httpContext.userAgent(Framory::Product::userAgent);
    const QString mainQmlUrl = QString::fromLatin1(Framory::Product::mainQmlUrl);
    // One pool for every service: one worker, at most 20 requests in flight.
    auto requestsPool = QSharedPointer<orvane::http::HttpRequestsPool>::create(httpContext, 20);
    Framory::AppInitializer initializer(mainQmlUrl, desc, httpContext, requestsPool);
    requestsPool.reset();
    return initializer.run(argc, argv);
}
