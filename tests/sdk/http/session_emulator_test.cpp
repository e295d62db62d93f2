/*
 * Tests the base session's public hooks through a subclass that records what reaches its protected
 * hooks and adds a fixed cookie. HttpSessionUpdateHeaders and HttpSessionProcessHeaders are
 * checked with a null session, which must leave headers untouched. They are also checked with a
 * recording session, where header lists are turned into request and response records passed to the
 * hooks. cookies, processRedirect and reset are checked on the same session.
 */
#include "orvane/http/session_emulator.h"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

using namespace orvane::http;

namespace {

// Records what reaches its hooks and sends one fixed cookie.
class RecordingSession : public HttpSessionEmulator {
public:
    std::vector<HttpSimpleResponse> responses;
    std::vector<std::string> requestUrls;

    boost::shared_ptr<HttpSessionEmulator> clone() const override
    {
        // The clone copies the recorded vectors together with the session.
        return boost::make_shared<RecordingSession>(*this);
    }

protected:
    void processResponseImpl(const HttpSimpleResponse& response) override { responses.push_back(response); }
    void updateRequestImpl(HttpSimpleRequest& request) override
    {
        requestUrls.push_back(request.url);
        // Every request passing through the session gains sid=s1.
        request.cookies.SetCookie("sid", "s1");
    }
    void resetImpl() override { responses.clear(); }
};

} // namespace

TEST(SessionEmulator, EmptySessionLeavesEverythingAlone)
{
    // A null session must leave the headers as given.
    const HttpSessionEmulatorPtr none;
    const HttpHeaders headers{{"cookie", "a=1"}};
    const HttpHeaders updated = HttpSessionUpdateHeaders(none, "http://h/", headers);
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].value, "a=1");
    HttpSessionProcessHeaders(none, "http://h/", headers);   // nothing to crash on
}

TEST(SessionEmulator, HeaderHooksGoThroughRecordHooks)
{
    auto session = boost::make_shared<RecordingSession>();
    const HttpSessionEmulatorPtr base = session;

    const HttpHeaders updated = HttpSessionUpdateHeaders(base, "http://h/a", {{"cookie", "a=1"}, {"Accept", "*/*"}});
    ASSERT_EQ(updated.size(), 2u);
    EXPECT_EQ(updated[0].name, "cookie");
    // The session's cookie is appended to the existing Cookie header with "; " and keeps the
    // header's spelling, and the other header is left as it was.
    EXPECT_EQ(updated[0].value, "a=1; sid=s1");
    EXPECT_EQ(session->requestUrls, std::vector<std::string>{"http://h/a"});

    HttpSessionProcessHeaders(base, "http://h/b", {{"Set-Cookie", "x=1"}});
    ASSERT_EQ(session->responses.size(), 1u);
    EXPECT_FALSE(session->responses[0].error.failed());
    EXPECT_EQ(session->responses[0].url, "http://h/b");
    // The header lookup matches "Set-Cookie" by a lowercase name.
    EXPECT_EQ(session->responses[0].headers.GetHeader("set-cookie"), "x=1");

    // The answer carries sid=s1, which only updateRequestImpl adds.
    EXPECT_EQ(base->cookies("http://h/c"), (HttpCookies{{"sid", "s1"}}));
    EXPECT_TRUE(base->processRedirect({{"Location", "http://elsewhere/"}}));

    base->reset();
    // reset reaches resetImpl, which clears the recorded responses.
    EXPECT_TRUE(session->responses.empty());
}
