// The single post job against the fake service: the address asked for, the
// merge over the record, the owner suffix of the id and what counts as read.
#include "orvane/instagram2/update_media_info_async.h"

#include "fetch_job_fixture.h"

using namespace orvane::instagram2;
using namespace framory::test;
using orvane::instagram::InstagramElementDescription;

namespace {

// Adds nothing to FetchJobOnTheWire; each test runs UpdateMediaInfoAsync against the routes it
// sets.
class SinglePostJobOnTheWire : public FetchJobOnTheWire {};

} // namespace

TEST_F(SinglePostJobOnTheWire, ReadsThePostOverTheRecord)
{
    // The shortcode is used over the permalink. A read id gets "_" plus the owner id ("77" with
    // owner 314 gives "77_314"), but "78_9", read under "media", keeps its form despite owner 5. A
    // login page or a 404 leaves the record's id at "1".
    const struct {
        const char* what;
        const char* shortcode;
        const char* permalink;
        FakeRoute route;
        bool updated;
        const char* id;
        const char* caption;
        const char* request;
    } cases[] = {
        {"short code wins over the permalink", "AbC12", "https://www.svc.test/p/Other/",
         route("/p/AbC12/", {FakeAnswer::ok(R"({"graphql":{"shortcode_media":{"id":"77","owner":{"id":"314"}}}})")}),
         true, "77_314", "kept", "https://www.svc.test/p/AbC12/?__a=1"},
        {"permalink without short code", "", "https://www.svc.test/p/XyZ/",
         route("/p/XyZ/", {FakeAnswer::ok(R"({"media":{"id":"78_9","owner":{"id":"5"}}})")}), true, "78_9", "kept",
         "https://www.svc.test/p/XyZ/?__a=1"},
        {"no owner id: the id as read", "AbC12", "",
         route("/p/AbC12/", {FakeAnswer::ok(R"({"id":"79"})")}), true, "79", "kept",
         "https://www.svc.test/p/AbC12/?__a=1"},
        {"a login page is no post", "AbC12", "",
         route("/p/AbC12/", {FakeAnswer::ok("<html><form id=\"login\"></form></html>", "text/html")}), false, "1",
         "kept", "https://www.svc.test/p/AbC12/?__a=1"},
        {"404", "AbC12", "", route("/p/AbC12/", {FakeAnswer::withStatus(404, R"({"id":"80"})")}), false, "1", "kept",
         "https://www.svc.test/p/AbC12/?__a=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake_.setRoutes({c.route});
        InstagramElementDescription post;
        post.shortcode = c.shortcode;
        post.permalink = c.permalink;
        post.id = "1";
        // No answer carries a caption, so "kept" surviving in every case shows that fields missing
        // from the answer keep their old value.
        post.caption = "kept";
        // Starts as the opposite of the expected value, so the check proves the job wrote the
        // flag.
        bool updated = !c.updated;
        Done done(*this);
        UpdateMediaInfoAsync::create(core_, nullptr, post, updated, false, done.function())->start();
        done.expectOnceOnTheWorkingPool();
        EXPECT_EQ(updated, c.updated);
        EXPECT_EQ(post.id, c.id);
        EXPECT_EQ(post.caption, c.caption);
        const auto requests = fake_.requests();
        ASSERT_EQ(requests.size(), 1u);
        // The request is the post path with "?__a=1" appended, and it has no Referer.
        EXPECT_EQ(requests[0].url, c.request);
        EXPECT_FALSE(requests[0].header("Referer"));
    }
}

TEST_F(SinglePostJobOnTheWire, ARecordWithoutAddressEndsUnread)
{
    fake_.setRoutes({});
    InstagramElementDescription post;
    bool updated = true;
    Done done(*this);
    UpdateMediaInfoAsync::create(core_, nullptr, post, updated, false, done.function())->start();
    done.expectOnceOnTheWorkingPool();
    // With neither shortcode nor permalink, the job sends nothing and reports the record unread.
    EXPECT_FALSE(updated);
    EXPECT_TRUE(fake_.requests().empty());
}
