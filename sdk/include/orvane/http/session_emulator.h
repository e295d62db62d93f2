#pragma once
// HttpSessionEmulator: what a browser keeps between one response and the next
// request (cookies). Public non-virtual operations call protected hooks, so a
// decorator that wraps the hooks (a lock, say) covers every entry point, the
// default header hooks included, which reach the record hooks by virtual call.

#include "orvane/http/http_records.h"

#include <boost/shared_ptr.hpp>

#include <memory>
#include <string>

namespace orvane::http {

class cookie_store;

class HttpSessionEmulator {
public:
    virtual ~HttpSessionEmulator() = default;

    // Takes the state a response carries (its cookies).
    void processResponse(const HttpSimpleResponse& response) { processResponseImpl(response); }
    // Adds the session state to a request (its cookies).
    void updateRequest(HttpSimpleRequest& request) { updateRequestImpl(request); }
    // Forgets the state.
    void reset() { resetImpl(); }
    // Whether a redirect whose response carries these headers may be followed.
    bool processRedirect(const HttpHeaders& headers) { return processRedirectImpl(headers); }
    // The response headers of `url`, taken as processResponse takes a response.
    void processHeaders(const std::string& url, const HttpHeaders& headers) { processHeadersImpl(url, headers); }
    // The session's cookies for `url` joined into the headers' Cookie header.
    void updateHeaders(const std::string& url, HttpHeaders& headers) { updateHeadersImpl(url, headers); }
    // The cookies the session would send to `url`.
    HttpCookies cookies(std::string url);

    // An independent session with a copy of the state.
    virtual boost::shared_ptr<HttpSessionEmulator> clone() const = 0;

    // Cookie-keeping sessions, safe to share between threads: requests
    // read in parallel, responses and reset take turns. Over a store of
    // their own, or over the caller's store (which stays shared: cookies the
    // caller adds are sent, cookies responses set are seen by the caller).
    // An empty store pointer throws std::runtime_error.
    static boost::shared_ptr<HttpSessionEmulator> createExt(cookie_store store);
    static boost::shared_ptr<HttpSessionEmulator> createExt(const std::shared_ptr<cookie_store>& store);

protected:
    virtual void processResponseImpl(const HttpSimpleResponse& response) = 0;
    virtual void updateRequestImpl(HttpSimpleRequest& request) = 0;
    virtual void resetImpl() = 0;
    virtual bool processRedirectImpl(const HttpHeaders& headers);
    virtual void processHeadersImpl(const std::string& url, const HttpHeaders& headers);
    virtual void updateHeadersImpl(const std::string& url, HttpHeaders& headers);
};

using HttpSessionEmulatorPtr = boost::shared_ptr<HttpSessionEmulator>;

// The headers with the session's cookies for `url`; unchanged without a session.
HttpHeaders HttpSessionUpdateHeaders(const boost::shared_ptr<HttpSessionEmulator>& session, const std::string& url,
                                     HttpHeaders headers);
// Feeds a response's headers to the session; nothing without one.
void HttpSessionProcessHeaders(const boost::shared_ptr<HttpSessionEmulator>& session, const std::string& url,
                               const HttpHeaders& headers);

} // namespace orvane::http
