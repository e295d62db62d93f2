#pragma once
// Cutting embedded JSON out of the service's HTML pages and answers, the
// single string parameters of a page, and the request signature.
//
// The key extractors find the first `"<key>"\s*:` and return the object
// that is its value, or the first element of an array of objects that is
// its value; for any other value (null, a scalar, an empty array) they
// return "" rather than some later, unrelated object:
//
//     extractViewerJson(R"({"viewer": {"username":"u"}})")   // {"username":"u"}
//     extractViewerJson(R"({"viewer": null, "x": {"username":"u"}})")   // ""
//
// The shared-data and additional-data extractors return the first complete
// object after their script text, whatever stands between. Results are
// UTF-8 from "{" to the matching "}", braces inside strings not counted;
// "" when nothing is found. Nothing throws for a page without a match. The
// markers and keys are found on the page's bytes, white space being ASCII.

#include <string>
#include <string_view>

namespace orvane {
// The first object after the first match of an ECMAScript `pattern`
// (orvane/text_utils.h).
std::string extractJsonAfterRegex(const std::string& text, const std::string& pattern);
} // namespace orvane

namespace orvane::instagram {

using orvane::extractJsonAfterRegex;

// After `window._sharedData =`.
std::string extractWindowSharedDataJson(const std::string& page);
// The first object among the arguments of `window.__additionalDataLoaded(`.
std::string extractWindowAdditionalDataLoadedJson(const std::string& page);

std::string extractGraphqlJson(const std::string& page);        // "graphql"
std::string extractViewerJson(const std::string& page);         // "viewer"
std::string extractHashtagJson(const std::string& page);        // "hashtag"
std::string extractLocationsPageJson(const std::string& page);  // "LocationsPage"
std::string extractUserJson(const std::string& page);           // "user"
std::string extractLocationJson(const std::string& page);       // "location"
std::string extractMediaJson(const std::string& page);          // "media"
// The value of the first key that ends in media ("edge_saved_media", ...).
std::string extractMediaParameterJson(const std::string& page);
std::string extractShortcodeMediaJson(const std::string& page); // "shortcode_media"
std::string extractFormDataJson(const std::string& page);       // "form_data"
std::string extractDataJson(const std::string& page);           // "data"
std::string extractLocationInfoJson(const std::string& page);   // "location_info"

// The same searches over bytes, giving a view into `text` (empty when
// nothing is found), so that an object cut out of an object cut out of a
// page is copied once, by the caller:
//
//     std::string user(objectBehindKeyIn(windowSharedDataIn(page), "user"));
std::string_view windowSharedDataIn(std::string_view page);
std::string_view windowAdditionalDataIn(std::string_view page);
// The object behind the first `"<key>"\s*:` (or the first element of an
// array of objects there).
std::string_view objectBehindKeyIn(std::string_view text, std::string_view key);

// The post object of a post page: "shortcode_media", else "media", else the
// first key ending in media.
std::string extractMediaFromHtml(const std::string& page);

// The non-empty string value of a page parameter ("rhx_gis",
// "rollout_hash", "csrf_token"): `"csrf_token" : "abc"` gives abc; "" when
// the page has none or its value is empty.
std::string getIGGis(const std::string& page);
std::string getIGRolloutHash(const std::string& page);
std::string getIGCsrf(const std::string& page);

// The request signature: the MD5 digest of "<first>:<fourth>" as 32
// lowercase hexadecimal digits; the second and third take no part.
std::string makeIGGis(const std::string& first, const std::string& second, const std::string& third,
                      const std::string& fourth);

} // namespace orvane::instagram
