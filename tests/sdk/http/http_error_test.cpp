/*
 * Checks the three error categories for HTTP statuses, SOCKS4 replies and SOCKS5 replies: their
 * names, the text each value maps to, and which standard conditions values compare equal to. It
 * also checks the one-line text ErrorMessage builds from a response. The small helpers wrap a raw
 * int in each category, so the tables stay short.
 */
#include "orvane/http/http_error.h"
#include "orvane/http/http_records.h"
#include "orvane/http/http_utils.h"

#include <boost/asio/error.hpp>
#include <boost/system/errc.hpp>
#include <gtest/gtest.h>

using namespace orvane::http;
using boost::system::errc::errc_t;
using boost::system::error_code;

namespace {

// Each helper keeps the value as given: http(404) carries 404 in the HTTP category, and the tests
// read the category's own message and condition mapping.
error_code http(int v) { return error_code(v, get_http_error_category()); }
error_code socks4(int v) { return error_code(v, error::get_socks4_error_category()); }
error_code socks5(int v) { return error_code(v, error::get_socks5_error_category()); }

struct MessageCase {
    error_code code;
    const char* message;
};

} // namespace

TEST(HttpErrorCategories, Names)
{
    EXPECT_STREQ(get_http_error_category().name(), "orvane.http");
    EXPECT_STREQ(error::get_socks4_error_category().name(), "orvane.http.socks4");
    EXPECT_STREQ(error::get_socks5_error_category().name(), "orvane.http.socks5");
}

TEST(HttpErrorCategories, Messages)
{
    // Values without known text fall back. For HTTP, both 299 and 600 give the same placeholder.
    // SOCKS4 value 94 and SOCKS5 value 9 give their category's generic text.
    const MessageCase cases[] = {
        {http(200), "OK"},          {http(206), "Partial Content"}, {http(301), "Moved Permanently"},
        {http(404), "Not Found"},   {http(299), "<unknown-status>"}, {http(600), "<unknown-status>"},
        {socks4(90), "request granted"}, {socks4(93), "client program and identd report different user-ids"},
        {socks4(94), "general socks4 error"}, {socks5(0), "succeeded"}, {socks5(6), "TTL expired"},
        {socks5(8), "address type not supported"}, {socks5(9), "socks5 error"},
    };
    // The category name and value label a failing row, because several rows share one message.
    for (const auto& c : cases)
        EXPECT_EQ(c.code.message(), c.message) << c.code.category().name() << " " << c.code.value();
}

TEST(HttpErrorCategories, Conditions)
{
    // Comparing an error_code with an errc_t goes through the category's equivalence check, so
    // these pass only if 401 and 403 map to permission_denied.
    EXPECT_EQ(http(401), errc_t::permission_denied);
    EXPECT_EQ(http(403), errc_t::permission_denied);
    EXPECT_EQ(http(404), errc_t::no_such_file_or_directory);
    // A status with no standard equivalent keeps its own category as its default condition, so 500
    // does not match io_error.
    EXPECT_EQ(http(500).default_error_condition(), boost::system::error_condition(500, get_http_error_category()));
    EXPECT_NE(http(500), errc_t::io_error);

    // A granted SOCKS4 request is a failed code whose condition is success.
    EXPECT_TRUE(socks4(90).failed());
    // A default-constructed error_condition is the success condition, so value 90 counts as failed
    // yet maps to success.
    EXPECT_EQ(socks4(90).default_error_condition(), boost::system::error_condition());
    EXPECT_EQ(socks4(92), errc_t::permission_denied);
    EXPECT_EQ(socks4(91).default_error_condition().category(), error::get_socks4_error_category());

    EXPECT_EQ(socks5(2), errc_t::permission_denied);
    EXPECT_EQ(socks5(3), errc_t::network_unreachable);
    EXPECT_EQ(socks5(5), errc_t::connection_refused);
    EXPECT_EQ(socks5(6), errc_t::stream_timeout);
    // Values 7 and 8 share one condition, while value 9, past the known replies, stays in its own
    // category.
    EXPECT_EQ(socks5(7), errc_t::no_protocol_option);
    EXPECT_EQ(socks5(8), errc_t::no_protocol_option);
    EXPECT_EQ(socks5(9).default_error_condition(), boost::system::error_condition(9, error::get_socks5_error_category()));
}

TEST(HttpErrorCategories, ErrorMessageNamesCategoryValueAndMessage)
{
    const HttpSimpleResponse notFound(http(404), {}, {}, "", "http://h/x");
    EXPECT_EQ(ErrorMessage(notFound), "Request to 'http://h/x' failed with error: orvane.http:404 (Not Found).");

    const error_code timedOut = boost::asio::error::timed_out;
    // With both a transport error and an HTTP status, the transport error comes first and the
    // status follows "http error:". The expected text is built from timedOut's own category and
    // message.
    const HttpSimpleResponse late(timedOut, http(403), {}, {}, "", "https://h/");
    const std::string expected = "Request to 'https://h/' failed with error: " +
                                 std::string(timedOut.category().name()) + ":" + std::to_string(timedOut.value()) +
                                 " (" + timedOut.message() + "). http error: orvane.http:403 (Forbidden)";
    EXPECT_EQ(ErrorMessage(late), expected);
}
