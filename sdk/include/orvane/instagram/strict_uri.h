#pragma once
// The one URL parser of the photo-service client: an absolute URI after
// RFC 3986 (Boost.URL's parse_uri), nothing for any other text. No
// guessing: a missing scheme, a blank or a stray "%" makes the text no URL.
//
//     parseStrictUri("https://www.svc.test/p/abc/?x=1")->host   // "www.svc.test"
//     parseStrictUri("www.svc.test/p/abc/")                      // none

#include <boost/optional.hpp>

#include <string>

namespace orvane::instagram {

struct StrictUri {
    std::string scheme;   // as written ("https")
    std::string host;     // as written, still percent-encoded; "" when none
    std::string path;     // as written; "" when none
    std::string query;    // without "?"; "" when none
};

boost::optional<StrictUri> parseStrictUri(const std::string& url);

} // namespace orvane::instagram
