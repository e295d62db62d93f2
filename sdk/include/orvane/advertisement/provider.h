#pragma once
// orvane::advertisement::provider: the advertisement catalogue. get_async
// downloads the catalogue document once, on a thread of its own, keeps the
// advertisements meant for this installation (region, language, application,
// version, platform) grouped by display context, and hands the provider to
// the callback; advertise then picks one advertisement of a context at
// random, weighted by the advertisements' rates.
//
//     provider::get_async(context, "https://d.example.org/ad.xml", "slideshow", "linux-64", "2.0.1.1055",
//                         "US", "en", [](provider::State state, boost::shared_ptr<provider> catalogue) {
//                             if (state == provider::Ready) keep(catalogue);   // on the download thread
//                         });
//     boost::shared_ptr<instance> ad = catalogue->advertise("main");   // empty: none
//
// The document has five levels whose element names are free: root, region
// groups (attributes "region", "locale"), applications ("id", "min-version",
// "max-version", "os"), contexts ("id") and advertisements ("rate", "id";
// child elements "url", "text", "bannerurl").

#include "orvane/advertisement/instance.h"
#include "orvane/interface_base.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::http {
class HttpApplicationContext;
}

namespace orvane::advertisement {

class provider : public interface_base {
public:
    enum State { Ready = 1, DownloadError = 3, ParseError = 4 };
    using callback = boost::function<void(State, boost::shared_ptr<provider>)>;

    // Copies the context, the texts and the callback, starts the download on
    // a detached thread and returns true at once; false (nothing started)
    // for an empty callback. The callback runs once, on that thread.
    static bool get_async(http::HttpApplicationContext& context, const std::string& url,
                          const std::string& applicationId, const std::string& os, const std::string& version,
                          const std::string& region, const std::string& locale, const callback& done);

    // One advertisement of the first context named `context` (or without a
    // name); empty when there is none or every rate is 0. Not thread-safe:
    // it advances the context's random generator.
    boost::shared_ptr<instance> advertise(const std::string& context);

    class Impl;
    // Takes ownership of `impl`.
    explicit provider(Impl* impl);
    provider(const provider&) = delete;
    provider& operator=(const provider&) = delete;
    virtual ~provider();

private:
    Impl* impl_;
};

// The work of get_async on the calling thread: downloads and reads the
// document, then calls `done` once.
void create_provider(http::HttpApplicationContext& context, const std::string& url,
                     const std::string& applicationId, const std::string& os, const std::string& version,
                     const std::string& region, const std::string& locale, const provider::callback& done);

} // namespace orvane::advertisement
