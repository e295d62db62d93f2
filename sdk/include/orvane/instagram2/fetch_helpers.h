#pragma once
// What the fetch jobs share: the source name read off a service page, the
// service's user, hashtag and location addresses, a typed name without its
// decoration, the Referer of a source page, and the answers that are
// re-sent. Host names come from the service-host configuration.
//
//     std::string path;
//     checkUrlAndHost("svc.test/harbour_views", path);        // true, "/harbour_views/"
//     parseTagFromUrl("https://www.svc.test/explore/tags/sunset/");   // "sunset"

#include "orvane/instagram2/source_records.h"
#include "orvane/instagram2/subscription.h"

#include <boost/system/error_code.hpp>

#include <string>

namespace orvane::instagram2 {

// The source named by a profile, hashtag or location page (its canonical
// link, og:url or al:ios:url), its kind in `type`; empty and User when none.
// Lets the regex utility's CurrentRegexError through.
std::string parseUserName(const std::string& page, Subscription::Type& type);
// Without leading "@" and blanks and without trailing white space.
std::string normalizeSubscriptionName(const std::string& name);
// True for an address of the service's domain or web host ("https://" is
// put in front of a text without scheme); `path` then gets its path, as
// written, between "/" and "/". Strict: a text that is no URI is none.
bool checkUrlAndHost(std::string url, std::string& path);
// The user of a one-segment address, else empty.
std::string parseUserNameFromUrl(const std::string& url);
// The tag of an "/explore/tags/TAG/" address, else empty.
std::string parseTagFromUrl(const std::string& url);
// The id of an "/explore/locations/ID/..." address, else empty.
std::string parseLocationFromUrl(const std::string& url);
std::string getHttpUserAgent();
// "users::show", "tags::show", "locations::show" or empty.
std::string makeRef(Subscription::Type type);
// The address of the source's page on the web host; empty for no kind.
std::string makeReferer(const SubscripriptionInfo& info);

// True only for statuses of the "orvane.http" category.
bool isTooManyRequestsError(const boost::system::error_code& error);   // 429
bool isBadRequestError(const boost::system::error_code& error);        // 400, 403
bool isInstagramError(const boost::system::error_code& error);         // 429
bool isHttpNotFound(const boost::system::error_code& error);           // 404
// What the request performer re-sends: a 429.
bool isRetry(const boost::system::error_code& error);

} // namespace orvane::instagram2
