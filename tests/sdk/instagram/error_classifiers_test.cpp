/*
 * Checks the error and answer classifiers. The four status predicates match only codes in the
 * library's HTTP error category. isLogoutJson decides from a JSON text whether the answer says the
 * session is logged out.
 */
#include "orvane/instagram/error_classifiers.h"
#include "orvane/http/http_error.h"

#include <boost/asio/error.hpp>
#include <gtest/gtest.h>

using namespace orvane::instagram;

// 429 is both a too-many-requests error and a service error. 400 and 403 are bad requests, 404 is
// not found, and 401 and 500 match none of them. The same numbers in the system or generic
// category, an asio abort and an empty code never match.
TEST(ErrorClassifiers, OnlyHttpStatusesCount)
{
    // The http lambda builds codes in the library's HTTP category, and system builds the same
    // numbers in the system category, so each row tests the category as well as the number.
    const auto http = [](int status) { return boost::system::error_code(status, orvane::http::get_http_error_category()); };
    const auto system = [](int value) { return boost::system::error_code(value, boost::system::system_category()); };
    const struct {
        boost::system::error_code error;
        bool tooMany, service, bad, notFound;
    } rows[] = {
        {http(429), true, true, false, false},
        {http(400), false, false, true, false},
        {http(403), false, false, true, false},
        {http(404), false, false, false, true},
        {http(401), false, false, false, false},
        {http(500), false, false, false, false},
        {system(429), false, false, false, false},
        {system(404), false, false, false, false},
        {boost::system::error_code(429, boost::system::generic_category()), false, false, false, false},
        {boost::asio::error::operation_aborted, false, false, false, false},
        {{}, false, false, false, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(isTooManyRequestsError(row.error), row.tooMany) << row.error;
        EXPECT_EQ(isInstagramError(row.error), row.service) << row.error;
        EXPECT_EQ(isBadRequestError(row.error), row.bad) << row.error;
        EXPECT_EQ(isHttpNotFound(row.error), row.notFound) << row.error;
    }
}

// An answer means logged out when the root's message is login_required in any letter case, or when
// the root has a logout_reason key in any case, whatever its value, null included. The same keys
// under another object do not count, and neither do extra words, broken JSON, HTML or empty text.
TEST(ErrorClassifiers, LogoutAnswers)
{
    const struct {
        const char* json;
        bool loggedOut;
    } rows[] = {
        {R"({"message":"login_required","status":"fail"})", true},
        {R"({"message":"LOGIN_REQUIRED"})", true},
        {R"({"logout_reason":3})", true},
        {R"({"logout_reason":null})", true},
        {R"({"Logout_Reason":"x"})", true},
        // Cut off: the text is tokenised before any value is looked at.
        {R"({"message":"login_required", )", false},
        {R"({"message":"login_required and more"})", false},
        {R"({"message":"checkpoint_required"})", false},
        {R"({"data":{"message":"login_required","logout_reason":1}})", false},
        // Arrays add nothing to a path: these are root.message too.
        {R"([{"message":"login_required"}])", true},
        {R"({"message":["login_required"]})", true},
        {"<html>login_required</html>", false},
        {"", false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(isLogoutJson(row.json), row.loggedOut) << row.json;
}
