/*
 * Classifies errors by testing whether a boost error code is in the HTTP error category with a
 * given status, and spots a logged-out session in a JSON body.
 */
#include "orvane/instagram/error_classifiers.h"

#include "orvane/ascii_case.h"
#include "orvane/http/http_error.h"
#include "orvane/jsmn/parser.h"

namespace orvane::instagram {

namespace {

bool isHttpStatus(const boost::system::error_code& error, int status)
{
    // Both the category and the number must match, so an equal number from another category does
    // not count.
    return error.category() == orvane::http::get_http_error_category() && error.value() == status;
}

} // namespace

bool isTooManyRequestsError(const boost::system::error_code& error)
{
    return isHttpStatus(error, 429);
}

bool isInstagramError(const boost::system::error_code& error)
{
    return isHttpStatus(error, 429);
}

bool isBadRequestError(const boost::system::error_code& error)
{
    // Either 400 or 403 counts as a bad request.
    return isHttpStatus(error, 400) || isHttpStatus(error, 403);
}

bool isHttpNotFound(const boost::system::error_code& error)
{
    return isHttpStatus(error, 404);
}

bool isLogoutJson(const std::string& text)
{
    bool loggedOut = false;
    // A body that is not JSON, or breaks off, is caught here. A flag set before the failure stays
    // set, and an unreadable body otherwise gives false.
    try {
        jsmn::ParseJsonResponse reader(
            [&loggedOut](const std::string& path, const jsmn::JsonValue& value) {
                // login_required in root.message matches in any ASCII case; root.logout_reason
                // counts by being present, whatever its value.
                if ((asciiIEquals(path, "root.message") && asciiIEquals(value.text, "login_required")) ||
                    asciiIEquals(path, "root.logout_reason"))
                    loggedOut = true;
            },
            {});
        reader.parse(text);
    } catch (const std::exception&) {
        // What was found before the failure stands.
    }
    return loggedOut;
}

} // namespace orvane::instagram
