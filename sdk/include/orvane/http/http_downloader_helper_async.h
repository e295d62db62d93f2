#pragma once
// HttpDownloaderHelperAsync: one page download into memory without blocking.
// The transfer runs on the I/O thread of an HttpApplicationContext; the
// completion runs there too, once, with the object and whether the body was
// read to its end (an error status's page counts: GetHttpError tells it).
//
//   auto page = HttpDownloaderHelperAsync::create(context);
//   page->DownloadPage([](boost::shared_ptr<HttpDownloaderHelperAsync> p, bool ok) { ... }, url, false);
//
// The context must outlive the download. One object serves one download.

#include "orvane/http/http_records.h"

#include <boost/beast/http/verb.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <memory>
#include <string>

namespace orvane::http {

class HttpApplicationContext;

class HttpDownloaderHelperAsync : private boost::noncopyable,
                                  public boost::enable_shared_from_this<HttpDownloaderHelperAsync> {
public:
    using Completion = boost::function<void(boost::shared_ptr<HttpDownloaderHelperAsync>, bool)>;

    static boost::shared_ptr<HttpDownloaderHelperAsync> create(HttpApplicationContext& context);
    virtual ~HttpDownloaderHelperAsync();

    // Each starts the download and returns at once; HEAD when `head`.
    void DownloadPage(const Completion& completion, const std::string& url, bool head);
    void DownloadPage(const Completion& completion, const std::string& url, const HttpCookies& cookies, bool head);
    void DownloadPage(const Completion& completion, const std::string& url, const HttpCookies& cookies,
                      const HttpHeaders& headers, bool head);
    void DownloadPage(const Completion& completion, const std::string& url, const HttpCookies& cookies,
                      const HttpHeaders& headers, boost::beast::http::verb method, const std::string& body);
    // The record's version is not used.
    void DownloadPage(const Completion& completion, const HttpSimpleRequest& request);
    void DownloadPage(const HttpSimpleRequest& request, const Completion& completion);

    // Valid once the completion has been called.
    HttpSimpleResponse GetResponse() const;
    // The final result: success for a body read to its end.
    boost::system::error_code GetLastError() const;
    // The open's result: a non-200 status in "orvane.http", or the failure.
    boost::system::error_code GetHttpError() const;
    const HttpCookies& GetCookies() const;
    const HttpHeaders& GetHeaders() const;
    const std::string& GetContent() const;
    // The requested URL (also after redirects).
    const std::string& GetUrl() const;

    class Impl;

protected:
    explicit HttpDownloaderHelperAsync(HttpApplicationContext& context);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::http
