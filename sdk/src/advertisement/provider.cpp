// orvane::advertisement::provider: the catalogue's download on a thread of
// its own, and the facade over provider::Impl.
#include "orvane/advertisement/provider.h"

#include "advertisement/provider_impl.h"
#include "orvane/http/address_rules.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_helper.h"

#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <ctime>
#include <memory>

namespace orvane::advertisement {

provider::provider(Impl* impl) : impl_(impl) {}

provider::~provider()
{
    delete impl_;
}

boost::shared_ptr<instance> provider::advertise(const std::string& context)
{
    return impl_->advertise(context);
}

bool provider::get_async(http::HttpApplicationContext& context, const std::string& url,
                         const std::string& applicationId, const std::string& os, const std::string& version,
                         const std::string& region, const std::string& locale, const callback& done)
{
    if (done.empty())
        return false;
    // The thread owns copies of everything: the caller may go at once.
    boost::thread worker([context = http::HttpApplicationContext(context), url, applicationId, os, version, region,
                          locale, done]() mutable {
        create_provider(context, url, applicationId, os, version, region, locale, done);
    });
    worker.detach();
    return true;
}

void create_provider(http::HttpApplicationContext& context, const std::string& url,
                     const std::string& applicationId, const std::string& os, const std::string& version,
                     const std::string& region, const std::string& locale, const provider::callback& done)
{
    // The callback runs once, outside the guarded parts: an exception of its
    // own must not make it run again.
    std::string document;
    bool downloaded = false;
    try {
        http::HttpSimpleRequest request;
        request.url = url;
        // No address rule of its own: its redirects stay on https.
        request.redirectPolicy = http::redirectsPassing(http::httpsOnly);
        http::HttpDownloaderHelper page(context);
        downloaded = page.DownloadPage(request);
        if (downloaded)
            document = page.content();
    } catch (...) {
        downloaded = false;
    }
    if (!downloaded) {
        done(provider::DownloadError, {});
        return;
    }
    boost::shared_ptr<provider> catalogue;
    try {
        std::unique_ptr<provider::Impl> impl(new provider::Impl(document, applicationId, os, version, region, locale,
                                                                 static_cast<std::uint32_t>(time(nullptr))));
        catalogue = boost::make_shared<provider>(impl.get());
        impl.release();
    } catch (...) {
        catalogue.reset();
    }
    if (!catalogue) {
        done(provider::ParseError, {});
        return;
    }
    done(provider::Ready, catalogue);
}

} // namespace orvane::advertisement
