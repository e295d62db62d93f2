// The program entry: the product description, the SDK, the application's
// HTTP context, then the start-up chain, whose run is the whole process.
#include "Framory/AppInitializer.h"
#include "Framory/Product.h"
#include "orvane/http/http_context.h"
#include "orvane/orvane_initialize.h"

int main(int argc, char* argv[])
{
    const AppUtils::ApplicationDesc desc = Framory::Product::description();
    orvane::orvane_initialize();
    orvane::http::HttpApplicationContext httpContext{boost::function<void(boost::exception_ptr)>()};
    httpContext.userAgent(Framory::Product::userAgent);
    const QString mainQmlUrl = QString::fromLatin1(Framory::Product::mainQmlUrl);
    // The request pool is not part of this build yet: the chain and the
    // services get an empty slot and contact nothing through it.
    QSharedPointer<orvane::http::HttpRequestsPool> requestsPool;
    Framory::AppInitializer initializer(mainQmlUrl, desc, httpContext, requestsPool);
    requestsPool.reset();
    return initializer.run(argc, argv);
}
