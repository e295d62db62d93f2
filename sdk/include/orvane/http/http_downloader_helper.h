#pragma once
// HttpDownloaderHelper: blocking page downloads. Each download composes its
// request header from the common headers, the caller's cookies, the
// session's cookies and the caller's headers (in that order, later ones
// replacing same-named earlier ones), runs an HttpRequest and keeps the
// answer until the next download:
//
//   HttpDownloaderHelper pages(context);
//   if (pages.DownloadPage("https://host/ad.xml", false))
//       use(pages.content());
//   else
//       log(pages.GetLastError());
//
// A download succeeds when it opened with 200 and its body ended normally
// (a TLS peer closing without close_notify counts as normal).

#include "orvane/http/http_records.h"

#include <boost/beast/http/verb.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <string>

namespace orvane::http {

class HttpApplicationContext;
class HttpConnectionSettings;
class HttpSessionEmulator;

class HttpDownloaderHelper {
public:
    explicit HttpDownloaderHelper(const HttpApplicationContext& context);
    HttpDownloaderHelper(const boost::shared_ptr<HttpConnectionSettings>& settings, const HttpHeaders& commonHeaders,
                         const boost::shared_ptr<HttpSessionEmulator>& session);

    void interruptOnHeaders(bool value) { interruptOnHeaders_ = value; }
    void interruptOnError(bool value) { interruptOnError_ = value; }

    // HEAD when `head`, else GET.
    bool DownloadPage(const std::string& url, bool head);
    bool DownloadPage(const std::string& url, const HttpCookies& cookies, bool head);
    bool DownloadPage(const std::string& url, const HttpHeaders& headers, bool head);
    bool DownloadPage(const std::string& url, const HttpCookies& cookies, const HttpHeaders& headers, bool head);
    bool DownloadPage(const std::string& url, const HttpCookies& cookies, const HttpHeaders& headers,
                      boost::beast::http::verb method, const std::string& body);
    // The record's version is not used.
    bool DownloadPage(const HttpSimpleRequest& request);

    // No httpError.
    HttpSimpleResponse GetResponse() const&;
    HttpSimpleResponse GetResponse() &&;
    boost::system::error_code GetLastError() const { return lastError_; }
    const std::string& content() const { return content_; }

private:
    boost::shared_ptr<HttpConnectionSettings> settings_;
    boost::shared_ptr<HttpSessionEmulator> session_;
    HttpHeaders commonHeaders_;
    boost::system::error_code lastError_;
    HttpHeaders responseHeaders_;
    std::string content_;
    std::string url_;
    HttpCookies cookies_;
    bool interruptOnHeaders_ = false;
    bool interruptOnError_ = true;
};

} // namespace orvane::http
