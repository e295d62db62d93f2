// parseUrl over Boost.URL.

#include "http/url_parts.h"

#include "orvane/http/http_utils.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

namespace orvane::http {

namespace {

// Spaces and bytes from 0x80 up as %XX; everything else as it is.
std::string encodeRawBytes(const std::string& url)
{
    std::string encoded;
    encoded.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Each byte is encoded on its own, so a two-byte UTF-8 character gives two %XX triplets.
        if (byte == ' ' || byte >= 0x80)
            encoded += UrlEncode(std::string(1, c));
        else
            encoded += c;
    }
    return encoded;
}

} // namespace

boost::optional<UrlParts> parseUrl(const std::string& url)
{
    const std::string encoded = encodeRawBytes(url);
    // Relative references are accepted here, so scheme and host may come out empty.
    const auto parsed = boost::urls::parse_uri_reference(encoded);
    if (!parsed)
        return boost::none;
    const boost::urls::url_view& view = *parsed;

    UrlParts parts;
    parts.scheme = std::string(view.scheme());
    parts.host = std::string(view.encoded_host_address());
    parts.port = std::string(view.port());
    parts.path = std::string(view.encoded_path());
    parts.hasQuery = view.has_query();
    parts.query = std::string(view.encoded_query());
    parts.target = parts.path.empty() ? "/" : parts.path;
    if (!parts.query.empty())
        parts.target += "?" + parts.query;

    // A modifiable copy, since the view only refers to `encoded`.
    boost::urls::url clean(view);
    clean.remove_userinfo();
    clean.remove_fragment();
    parts.withoutSecrets = std::string(clean.buffer());
    return parts;
}

boost::optional<std::string> resolveUrl(const std::string& base, const std::string& reference)
{
    const std::string encodedBase = encodeRawBytes(base);
    // The base must parse as an absolute URI. The reference may be relative.
    const auto parsedBase = boost::urls::parse_uri(encodedBase);
    const std::string encoded = encodeRawBytes(reference);
    const auto parsedReference = boost::urls::parse_uri_reference(encoded);
    if (!parsedBase || !parsedReference)
        return boost::none;
    boost::urls::url resolved(*parsedBase);
    if (!resolved.resolve(*parsedReference))
        return boost::none;
    return std::string(resolved.buffer());
}

} // namespace orvane::http
