#pragma once
// The parts of an absolute URL or a relative reference, over Boost.URL. Raw
// non-ASCII bytes and spaces are percent-encoded first (Boost.URL refuses
// them): "http://h/café x" reads as "http://h/caf%C3%A9%20x".
//
//   parseUrl("http://u:p@[::1]:8080/a?b#c")
//     scheme "http", host "::1" (no brackets: for resolution and SNI),
//     port "8080", target "/a?b", withoutSecrets "http://[::1]:8080/a?b"

#include <boost/optional.hpp>

#include <string>

namespace orvane::http {

struct UrlParts {
    std::string scheme;     // as written; "" for a relative reference
    std::string host;       // "" when there is none
    std::string port;       // "" when there is none
    std::string path;       // percent-encoded, as written
    std::string query;      // without "?"; "" when there is none
    bool hasQuery = false;
    // Origin-form request target: the path ("/" when empty) and "?query".
    std::string target;
    // The URL without user information and fragment: what may be sent to a
    // proxy or written to a log.
    std::string withoutSecrets;
};

// None when the text is not a URI reference even after encoding.
boost::optional<UrlParts> parseUrl(const std::string& url);

// `reference` (absolute or relative, raw bytes encoded as above) resolved
// against the absolute URL `base` by RFC 3986 section 5:
//   resolveUrl("http://h/a/b?q", "../c") gives "http://h/c"
// None when either does not parse or `base` is not absolute.
boost::optional<std::string> resolveUrl(const std::string& base, const std::string& reference);

} // namespace orvane::http
