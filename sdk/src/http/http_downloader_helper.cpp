// HttpDownloaderHelper.

#include "orvane/http/http_downloader_helper.h"

#include "http/HttpDownloaderImpl.h"
#include "orvane/http/http_context.h"
#include "orvane/http/http_request.h"
#include "orvane/http/http_utils.h"
#include "orvane/http/session_emulator.h"

namespace orvane::http {

namespace bhttp = boost::beast::http;

// The settings and session pointers are shared with the context; the common headers are copied, so
// later changes to the context do not reach this helper.
HttpDownloaderHelper::HttpDownloaderHelper(const HttpApplicationContext& context)
    : HttpDownloaderHelper(context.connectionSettings(), context.commonHeaders(), context.session())
{
}

HttpDownloaderHelper::HttpDownloaderHelper(const boost::shared_ptr<HttpConnectionSettings>& settings,
                                           const HttpHeaders& commonHeaders,
                                           const boost::shared_ptr<HttpSessionEmulator>& session)
    : settings_(settings), session_(session), commonHeaders_(commonHeaders)
{
}

bool HttpDownloaderHelper::DownloadPage(const std::string& url, bool head)
{
    // An empty body string means no content is attached to the request.
    return DownloadPage(url, HttpCookies(), HttpHeaders(), headOrGet(head), std::string());
}

bool HttpDownloaderHelper::DownloadPage(const std::string& url, const HttpCookies& cookies, bool head)
{
    return DownloadPage(url, cookies, HttpHeaders(), headOrGet(head), std::string());
}

bool HttpDownloaderHelper::DownloadPage(const std::string& url, const HttpHeaders& headers, bool head)
{
    return DownloadPage(url, HttpCookies(), headers, headOrGet(head), std::string());
}

bool HttpDownloaderHelper::DownloadPage(const std::string& url, const HttpCookies& cookies,
                                        const HttpHeaders& headers, bool head)
{
    return DownloadPage(url, cookies, headers, headOrGet(head), std::string());
}

bool HttpDownloaderHelper::DownloadPage(const std::string& url, const HttpCookies& cookies,
                                        const HttpHeaders& headers, bhttp::verb method, const std::string& body)
{
    // All overloads end here, folding their arguments into one request description.
    return DownloadPage(pageRequest(url, cookies, headers, method, body));
}

bool HttpDownloaderHelper::DownloadPage(const HttpSimpleRequest& page)
{
    const std::string& url = page.url;
    // The session is passed both for composing headers and to the request, which presumably
    // consults it during the transfer.
    HttpRequest request(settings_, composePageHeaders(commonHeaders_, page.cookies, session_, url, page.headers), url,
                        page.method, session_);
    request.interruptOnError(interruptOnError_);
    request.interruptOnHeaders(interruptOnHeaders_);
    // An empty content string is not set, so a GET or HEAD carries no body.
    if (!page.content.empty())
        request.SetContent(page.content);
    request.setRedirectPolicy(page.redirectPolicy);
    // Perform runs the whole request and returns its error code. The results below are stored even
    // when it fails.
    lastError_ = request.Perform();

    responseHeaders_ = request.GetHeaders();
    // The session sees the response headers before the cookies are parsed from them.
    HttpSessionProcessHeaders(session_, url, responseHeaders_);
    url_ = request.url();
    // Calling on an rvalue request selects the GetContent overload for rvalues.
    content_ = std::move(request).GetContent();
    cookies_ = ParseHttpCookies(responseHeaders_);
    // True exactly when Perform returned no error.
    return !lastError_;
}

HttpSimpleResponse HttpDownloaderHelper::GetResponse() const&
{
    return HttpSimpleResponse(lastError_, cookies_, responseHeaders_, content_, url_);
}

HttpSimpleResponse HttpDownloaderHelper::GetResponse() &&
{
    return HttpSimpleResponse(lastError_, cookies_, responseHeaders_, content_, url_);
}

} // namespace orvane::http
