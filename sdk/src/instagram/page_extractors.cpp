#include "orvane/instagram/page_extractors.h"

#include "ORVRegexImpl.h"
#include "md5/md5.h"
#include "orvane/text_utils.h"

#include <boost/format.hpp>

namespace orvane::instagram {

namespace {

bool isJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// ASCII white space, as \s matched over the page's bytes.
bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Where the first `marker` followed by white space and `follower` ends, or
// npos.
std::size_t afterMarker(std::string_view text, std::string_view marker, char follower)
{
    for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
        std::size_t next = at + marker.size();
        while (next < text.size() && isAsciiSpace(text[next]))
            ++next;
        if (next < text.size() && text[next] == follower)
            return next + 1;
    }
    return std::string_view::npos;
}

// The first object after the marker's match, wherever it starts.
std::string_view objectAfterMarker(std::string_view text, std::string_view marker, char follower)
{
    const std::size_t at = afterMarker(text, marker, follower);
    return at == std::string_view::npos ? std::string_view() : firstJsonObject(text.substr(at));
}

// The object that is the value behind the first `<marker>\s*:`, or the first
// element of an array of objects there; empty for any other value.
std::string_view objectBehind(std::string_view text, std::string_view marker)
{
    std::size_t position = afterMarker(text, marker, ':');
    if (position == std::string_view::npos)
        return {};
    const auto skipBlanks = [&] {
        while (position < text.size() && isJsonBlank(text[position]))
            ++position;
    };
    skipBlanks();
    if (position < text.size() && text[position] == '[') {
        ++position;
        skipBlanks();
    }
    if (position == text.size() || text[position] != '{')
        return {};
    return firstJsonObject(text.substr(position));
}

// The object behind `"<key>"\s*:`.
#define ORV_KEY_EXTRACTOR(name, key)                      \
    std::string name(const std::string& page)             \
    {                                                     \
        return std::string(objectBehindKeyIn(page, key)); \
    }

std::string getIGParameter(const std::string& page, const std::string& name, const std::string& prefix)
{
    const std::string pattern = (boost::format(R"re(%1%"%2%"\s*:\s*"([^"]+)")re") % prefix % name).str();
    return SearchRegexOpt(page, pattern, 1).value_or(std::string());
}

} // namespace

std::string_view objectBehindKeyIn(std::string_view text, std::string_view key)
{
    return objectBehind(text, "\"" + std::string(key) + "\"");
}

std::string_view windowSharedDataIn(std::string_view page)
{
    return objectAfterMarker(page, "window._sharedData", '=');
}

std::string_view windowAdditionalDataIn(std::string_view page)
{
    return objectAfterMarker(page, "window.__additionalDataLoaded", '(');
}

std::string extractWindowSharedDataJson(const std::string& page)
{
    return std::string(windowSharedDataIn(page));
}

std::string extractWindowAdditionalDataLoadedJson(const std::string& page)
{
    return std::string(windowAdditionalDataIn(page));
}

ORV_KEY_EXTRACTOR(extractGraphqlJson, "graphql")
ORV_KEY_EXTRACTOR(extractViewerJson, "viewer")
ORV_KEY_EXTRACTOR(extractHashtagJson, "hashtag")
ORV_KEY_EXTRACTOR(extractLocationsPageJson, "LocationsPage")
ORV_KEY_EXTRACTOR(extractUserJson, "user")
ORV_KEY_EXTRACTOR(extractLocationJson, "location")
ORV_KEY_EXTRACTOR(extractMediaJson, "media")
ORV_KEY_EXTRACTOR(extractShortcodeMediaJson, "shortcode_media")
ORV_KEY_EXTRACTOR(extractFormDataJson, "form_data")
ORV_KEY_EXTRACTOR(extractDataJson, "data")
ORV_KEY_EXTRACTOR(extractLocationInfoJson, "location_info")

#undef ORV_KEY_EXTRACTOR

std::string extractMediaParameterJson(const std::string& page)
{
    // The key's closing quote: any key that ends in media.
    return std::string(objectBehind(page, "media\""));
}

std::string extractMediaFromHtml(const std::string& page)
{
    std::string media = extractShortcodeMediaJson(page);
    if (media.empty())
        media = extractMediaJson(page);
    if (media.empty())
        media = extractMediaParameterJson(page);
    return media;
}

std::string getIGGis(const std::string& page)
{
    return getIGParameter(page, "rhx_gis", R"(\s*)");
}

std::string getIGRolloutHash(const std::string& page)
{
    return getIGParameter(page, "rollout_hash", "");
}

std::string getIGCsrf(const std::string& page)
{
    return getIGParameter(page, "csrf_token", "");
}

std::string makeIGGis(const std::string& first, const std::string&, const std::string&, const std::string& fourth)
{
    const std::string signed_ = first + ":" + fourth;
    md5_state_t state;
    md5_init(&state);
    md5_append(&state, reinterpret_cast<const md5_byte_t*>(signed_.data()), static_cast<int>(signed_.size()));
    md5_byte_t digest[16];
    md5_finish(&state, digest);
    static const char kHexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(32);
    for (md5_byte_t byte : digest) {
        hex += kHexDigits[byte >> 4];
        hex += kHexDigits[byte & 0x0F];
    }
    return hex;
}

} // namespace orvane::instagram
