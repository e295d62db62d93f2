#pragma once
// What a failed request of the photo-service client means. The classifiers
// are true only for an HTTP status of the "orvane.http" category
// (http_error.h): a system error whose number happens to be 429 is no
// "too many requests".

#include <boost/system/error_code.hpp>

#include <string>

namespace orvane::instagram {

bool isTooManyRequestsError(const boost::system::error_code& error);   // 429
bool isInstagramError(const boost::system::error_code& error);         // 429
bool isBadRequestError(const boost::system::error_code& error);        // 400 or 403
bool isHttpNotFound(const boost::system::error_code& error);           // 404

// True when a JSON answer says the session is gone: its top-level
// "message" is "login_required" (any letter case, the whole text) or it has
// a top-level "logout_reason" of any value. False for a text that is no
// JSON. Never throws.
bool isLogoutJson(const std::string& json);

} // namespace orvane::instagram
