#pragma once
// ApplicationSettings: one small text document fetched from the first of a
// list of fallback addresses (the photo-service client's settings). Each
// address gets 5 s to connect and answer with its headers; the context's
// other connection settings (proxy, read time-out) apply unchanged.
//
//     ApplicationSettings document(httpContext, "");
//     document.setUrl({"https://a.example/s.json", "https://b.example/s.json"});
//     if (!document.reload()) ...;   // content() keeps the previous text
//     settings = parse(document.content());

#include <boost/asio/spawn.hpp>
#include <boost/thread/mutex.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvane {

class AsioContext;

namespace http {
class HttpApplicationContext;
}

class ApplicationSettings {
public:
    static constexpr std::int64_t kOpenTimeoutMs = 5000;

    // `context` must outlive the object. Not loaded, empty.
    explicit ApplicationSettings(http::HttpApplicationContext& context);
    // Loaded, with `content`.
    ApplicationSettings(http::HttpApplicationContext& context, const std::string& content);
    ApplicationSettings(const ApplicationSettings&) = delete;
    ApplicationSettings& operator=(const ApplicationSettings&) = delete;

    // New addresses; not loaded until a download succeeds; content stays.
    void setUrl(const std::vector<std::string>& addresses);
    void resetUrl();

    // Downloads from the addresses in order, from number `depth` on; true
    // when one answered 200. False when none did (or none remain): content
    // keeps the previous document and loaded() is false.
    bool reload(unsigned depth = 0);
    // The same in a coroutine on `asio`, but true at once when a document
    // is already loaded.
    bool reloadAsync(const std::shared_ptr<AsioContext>& asio, boost::asio::yield_context yield);
    bool reloadAsync(unsigned depth, const std::shared_ptr<AsioContext>& asio, boost::asio::yield_context yield);

    bool loaded() const;
    std::string content() const;

private:
    http::HttpApplicationContext& context_;
    std::vector<std::string> addresses_;
    bool loaded_ = false;
    std::string content_;
    mutable boost::mutex lock_;
};

} // namespace orvane
