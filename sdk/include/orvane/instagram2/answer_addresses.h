#pragma once
// The rule for addresses taken from the service's answers (display,
// thumbnail and media URLs) and for every redirect of the library's
// transfers: https to a name or public address. Loopback (http or https) is
// taken too while a configured service host or the proxy is itself on
// loopback: the tests' fake service, whose media server stands there.
// Link-local, private and unspecified addresses never; the configured
// service hosts and proxy are not checked.
//
//   if (!answerAddressAllowed(post.displayUrl, *context.connectionSettings()))
//       skip(post);

#include "orvane/http/http_records.h"

#include <boost/weak_ptr.hpp>

#include <string>

namespace orvane::http {
class HttpConnectionSettings;
}

namespace orvane::instagram2 {

bool answerAddressAllowed(const std::string& url, const http::HttpConnectionSettings& settings);

// The same rule for every redirect of the transfers made with `settings`
// (their proxy read at each hop).
http::RedirectPolicy answerRedirects(const boost::weak_ptr<http::HttpConnectionSettings>& settings);

} // namespace orvane::instagram2
