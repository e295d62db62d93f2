// HttpSessionEmulator's default hooks and the session helpers.

#include "orvane/http/session_emulator.h"

#include <boost/system/error_code.hpp>

#include <utility>

namespace orvane::http {

HttpCookies HttpSessionEmulator::cookies(std::string url)
{
    // The cookies are found by running updateRequestImpl on a throwaway request that carries only
    // the URL.
    HttpSimpleRequest request;
    request.url = std::move(url);
    updateRequestImpl(request);
    return std::move(request.cookies);
}

bool HttpSessionEmulator::processRedirectImpl(const HttpHeaders&)
{
    // By default every redirect is accepted.
    return true;
}

void HttpSessionEmulator::processHeadersImpl(const std::string& url, const HttpHeaders& headers)
{
    // The headers are wrapped in a response with a zero success code, no cookies and an empty
    // body, so the one processResponseImpl hook handles both paths.
    const HttpSimpleResponse response(boost::system::error_code(0, boost::system::system_category()), HttpCookies(),
                                      headers, std::string(), url);
    processResponseImpl(response);
}

void HttpSessionEmulator::updateHeadersImpl(const std::string& url, HttpHeaders& headers)
{
    HttpSimpleRequest request;
    request.url = url;
    updateRequestImpl(request);
    // The request's cookies are applied to the caller's headers, and the result replaces them.
    headers = headers.ApplyCookies(request.cookies);
}

HttpHeaders HttpSessionUpdateHeaders(const boost::shared_ptr<HttpSessionEmulator>& session, const std::string& url,
                                     HttpHeaders headers)
{
    // With no session the headers come back unchanged; the copy taken by value is what gets
    // updated and returned.
    if (session)
        session->updateHeaders(url, headers);
    return headers;
}

void HttpSessionProcessHeaders(const boost::shared_ptr<HttpSessionEmulator>& session, const std::string& url,
                               const HttpHeaders& headers)
{
    if (session)
        session->processHeaders(url, headers);
}

} // namespace orvane::http
