/*
 * Splits an absolute URI into its scheme, host, path and query with Boost.URL's parse_uri, keeping
 * host, path and query percent-encoded as written; text that the URI grammar rejects gives none.
 */
#include "orvane/instagram/strict_uri.h"

#include <boost/url/parse.hpp>

namespace orvane::instagram {

boost::optional<StrictUri> parseStrictUri(const std::string& url)
{
    const auto parsed = boost::urls::parse_uri(url);
    if (!parsed)
        return boost::none;
    const boost::urls::url_view& view = *parsed;
    StrictUri parts;
    parts.scheme = std::string(view.scheme());
    if (view.has_authority())
        parts.host = std::string(view.encoded_host());
    parts.path = std::string(view.encoded_path());
    if (view.has_query())
        parts.query = std::string(view.encoded_query());
    return parts;
}

} // namespace orvane::instagram
