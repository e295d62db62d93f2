#include "orvane/instagram/page_extractors.h"

#include "ORVRegexImpl.h"
#include "md5/md5.h"
#include "orvane/encoding.h"
#include "orvane/text_utils.h"

#include <boost/format.hpp>

namespace orvane::instagram {

namespace {

bool isJsonBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

// The object that is the value behind the first match of `keyPattern`, or
// the first element of an array of objects there; "" for any other value.
std::string objectBehindKey(const std::string& page, const std::wstring& keyPattern)
{
    const std::wstring text = utf8_to_wstring(page);
    const auto match = SearchRegexResults(text, keyPattern);
    if (match.empty())
        return {};
    auto position = match[0].second;
    const auto skipBlanks = [&] {
        while (position != text.end() && isJsonBlank(*position))
            ++position;
    };
    skipBlanks();
    if (position != text.end() && *position == L'[') {
        ++position;
        skipBlanks();
    }
    if (position == text.end() || *position != L'{')
        return {};
    return extractJson(position, text.end());
}

// `"<key>"\s*:`
std::wstring keyPattern(const wchar_t* key)
{
    return L"\"" + std::wstring(key) + L"\"\\s*:";
}

// The pattern of `key`, built once per process.
#define ORV_KEY_EXTRACTOR(name, key)                                  \
    std::string name(const std::string& page)                         \
    {                                                                 \
        static const std::wstring pattern = keyPattern(key);          \
        return objectBehindKey(page, pattern);                        \
    }

std::string getIGParameter(const std::string& page, const std::string& name, const std::string& prefix)
{
    const std::string pattern = (boost::format(R"re(%1%"%2%"\s*:\s*"([^"]+)")re") % prefix % name).str();
    return SearchRegexOpt(page, pattern, 1).value_or(std::string());
}

} // namespace

std::string extractWindowSharedDataJson(const std::string& page)
{
    return extractJsonAfterRegex(page, R"(window\._sharedData\s*=)");
}

std::string extractWindowAdditionalDataLoadedJson(const std::string& page)
{
    return extractJsonAfterRegex(page, R"(window\.__additionalDataLoaded\()");
}

ORV_KEY_EXTRACTOR(extractGraphqlJson, L"graphql")
ORV_KEY_EXTRACTOR(extractViewerJson, L"viewer")
ORV_KEY_EXTRACTOR(extractHashtagJson, L"hashtag")
ORV_KEY_EXTRACTOR(extractLocationsPageJson, L"LocationsPage")
ORV_KEY_EXTRACTOR(extractUserJson, L"user")
ORV_KEY_EXTRACTOR(extractLocationJson, L"location")
ORV_KEY_EXTRACTOR(extractMediaJson, L"media")
ORV_KEY_EXTRACTOR(extractShortcodeMediaJson, L"shortcode_media")
ORV_KEY_EXTRACTOR(extractFormDataJson, L"form_data")
ORV_KEY_EXTRACTOR(extractDataJson, L"data")
ORV_KEY_EXTRACTOR(extractLocationInfoJson, L"location_info")

#undef ORV_KEY_EXTRACTOR

std::string extractMediaParameterJson(const std::string& page)
{
    return objectBehindKey(page, LR"(media"\s*:)");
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
