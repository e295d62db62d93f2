#pragma once
// HttpRequest: one blocking transfer into memory. Perform runs the transfer
// to its end on the calling thread, on an io_context of the request's own.
//
//   HttpRequest request(settings, headers, "https://host/page", session, false);
//   error_code ec = request.Perform();   // success also for a body that ended with eof
//   std::string body = std::move(request).GetContent();
//
// The result is the open's code (a non-200 status in "orvane.http"), or,
// after a good open, the code with which the body ended when that was not
// its normal end (a read time-out, a cut body, body_limit beyond 64 MiB).
// One request serves one Perform.

#include "orvane/http/http_records.h"

#include <boost/beast/http/verb.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <memory>
#include <string>

namespace orvane::http {

class HttpConnectionSettings;
class HttpSessionEmulator;

class HttpRequest : private boost::noncopyable {
public:
    // HEAD when `head`, else GET.
    HttpRequest(const boost::shared_ptr<HttpConnectionSettings>& settings, const HttpHeaders& headers,
                const std::string& url, const boost::shared_ptr<HttpSessionEmulator>& session, bool head);
    HttpRequest(const boost::shared_ptr<HttpConnectionSettings>& settings, const HttpHeaders& headers,
                const std::string& url, boost::beast::http::verb method,
                const boost::shared_ptr<HttpSessionEmulator>& session);
    ~HttpRequest();

    // End the transfer after the response header / read an error page too
    // (default: an open that failed ends the transfer at once).
    void interruptOnHeaders(bool value);
    void interruptOnError(bool value);
    // Sent as the request body when not empty.
    void SetContent(const std::string& body);
    // Replaces the settings' redirect policy; an empty one keeps it.
    void setRedirectPolicy(const RedirectPolicy& policy);

    // Throws boost::system::system_error only when running the io_context
    // itself fails; transfer failures come back as the code.
    boost::system::error_code Perform();

    HttpHeaders& GetHeaders();
    const std::string& GetContent() const&;
    std::string&& GetContent() &&;
    // The requested URL (also after redirects).
    const std::string& url() const;

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::http
