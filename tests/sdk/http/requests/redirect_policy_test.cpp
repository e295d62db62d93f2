// The redirect policy of a transfer, the same whichever way the transfer is
// made (request pool, request performer, page download, ranged download):
// asked at every hop, a refusal ends the transfer with the 3xx status before
// anything reaches the target, a request's own policy replaces its
// context's, and without one a redirect never leaves https.
#include "requests_harness.h"

#include "orvane/http/http_context.h"
#include "orvane/http/http_downloader_helper.h"
#include "orvane/http/http_downloader_multi.h"
#include "orvane/http/http_error.h"
#include "orvane/http/http_request_perform.h"
#include "orvane/http/http_requests_pool.h"
#include "orvane/string_output_stream.h"

#include <boost/make_shared.hpp>

#include <future>
#include <mutex>
#include <utility>

namespace {

using namespace orvane::http;
using framory::test::get;
using framory::test::Responses;
using framory::test::ScriptedServer;
using boost::system::error_code;

// How a test makes its transfer; the result is the status or failure the
// transfer ended with (success for a body read after a 200).
struct EntryPoint {
    const char* name;
    bool takesRequests;   // a request record, which may carry its own policy
    std::function<error_code(HttpApplicationContext&, const HttpSimpleRequest&)> run;
};

void PrintTo(const EntryPoint& e, std::ostream* out)
{
    *out << e.name;
}

error_code poolRun(HttpApplicationContext& context, const HttpSimpleRequest& request, bool async)
{
    HttpRequestsPool pool(context, 1);
    auto responses = std::make_shared<Responses>();
    pool.performRequest(request, async, responses->poolCallback());
    const auto delivery = responses->waitFor(0);
    if (!delivery)
        return make_error_code(boost::system::errc::timed_out);
    const HttpSimpleResponse& response = delivery->response;
    return response.httpError && *response.httpError ? *response.httpError : response.error;
}

const EntryPoint kEntryPoints[] = {
    {"PoolAsync", true, [](auto& context, const auto& request) { return poolRun(context, request, true); }},
    {"PoolSync", true, [](auto& context, const auto& request) { return poolRun(context, request, false); }},
    {"RequestPerformer", true,
     [](auto& context, const auto& request) {
         auto responses = std::make_shared<Responses>();
         HttpRequestPerformImpl::create(context, {}, false)->perform(request, responses->callback());
         const auto delivery = responses->waitFor(0);
         return delivery ? delivery->response.error : make_error_code(boost::system::errc::timed_out);
     }},
    {"PageDownload", true,
     [](auto& context, const auto& request) {
         HttpDownloaderHelper page(context);
         page.DownloadPage(request);
         return page.GetLastError();
     }},
    {"RangedDownload", false,
     [](auto& context, const auto& request) {
         std::promise<DownloadFileEvent> ended;
         auto download = CreateDownloaderMulti(
             context, request.url, {}, {}, boost::make_shared<orvane::StringOutputStream>(boost::make_shared<std::string>()),
             [&ended](DownloadFileEvent event) {
                 if (event != DownloadFileEvent::Downloading && event != DownloadFileEvent::Paused)
                     ended.set_value(event);
             },
             {}, 0, MaxUint64);
         auto future = ended.get_future();
         if (future.wait_for(framory::test::responseDeadline) != std::future_status::ready)
             return make_error_code(boost::system::errc::timed_out);
         // The ranged download reports no status: a refusal is its failure.
         return future.get() == DownloadFileEvent::Completed ? error_code()
                                                              : error_code(302, get_http_error_category());
     }},
};

const error_code kFound(302, get_http_error_category());

ScriptedServer::Action redirectTo(const std::string& location)
{
    return ScriptedServer::send("HTTP/1.1 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
}

// The requests that reached `server` so far.
int arrivals(const ScriptedServer& server)
{
    int count = 0;
    while (!server.request(count + 1).empty())
        ++count;
    return count;
}

// Started once per suite: `origin` sends /first on to its /second, and that
// to `target`; `secure` sends everything to `target` over plain http.
class RedirectPeers : public testing::Test {
protected:
    struct Peers {
        ScriptedServer target{
            {{"*", {ScriptedServer::send("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\nreached")}}}};
        const std::string targetUrl = "http://127.0.0.1:" + std::to_string(target.port()) + "/hop";
        ScriptedServer origin{{{"/first", {redirectTo("/second")}}, {"/second", {redirectTo(targetUrl)}}}};
        const std::string originBase = "http://127.0.0.1:" + std::to_string(origin.port());
        ScriptedServer secure{{{"*", {redirectTo(targetUrl)}}}, &framory::test::trustedCertificates()};
        const std::string secureBase = "https://localhost:" + std::to_string(secure.port());
    };

    static void SetUpTestSuite() { peers = new Peers; }
    static void TearDownTestSuite()
    {
        delete peers;
        peers = nullptr;
    }

    static Peers* peers;
    HttpApplicationContext context;
};

RedirectPeers::Peers* RedirectPeers::peers = nullptr;

class RedirectPolicyOfTransfers : public RedirectPeers, public testing::WithParamInterface<EntryPoint> {};

TEST_P(RedirectPolicyOfTransfers, AsksEveryHopAndRefusesBeforeTheTarget)
{
    const std::string& originBase = peers->originBase;
    const int reached = arrivals(peers->target);
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> asked;
    context.connectionSettings()->redirectPolicy = [&](const std::string& from, const std::string& to) {
        const std::lock_guard<std::mutex> lock(mutex);
        asked.emplace_back(from, to);
        return to.rfind(originBase, 0) == 0;
    };
    EXPECT_EQ(GetParam().run(context, get(originBase + "/first")), kFound);
    const std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, std::string>>{
                         {originBase + "/first", originBase + "/second"}, {originBase + "/second", peers->targetUrl}}));
    EXPECT_EQ(arrivals(peers->target), reached);
}

TEST_P(RedirectPolicyOfTransfers, WithoutAPolicyOnlyHttpsStaysOnHttps)
{
    const int reached = arrivals(peers->target);
    // http to http is followed.
    EXPECT_EQ(GetParam().run(context, get(peers->originBase + "/first")), error_code());
    EXPECT_EQ(peers->target.request(reached + 1).rfind("GET /hop ", 0), 0u);
    // https to http is not.
    EXPECT_EQ(GetParam().run(context, get(peers->secureBase + "/down")), kFound);
    EXPECT_EQ(arrivals(peers->target), reached + 1);
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, RedirectPolicyOfTransfers, testing::ValuesIn(kEntryPoints),
                         [](const testing::TestParamInfo<EntryPoint>& info) { return std::string(info.param.name); });

TEST_F(RedirectPeers, ARequestsOwnPolicyReplacesTheContexts)
{
    context.connectionSettings()->redirectPolicy = [](const std::string&, const std::string&) { return false; };
    int reached = arrivals(peers->target);
    for (const EntryPoint& entry : kEntryPoints) {
        if (!entry.takesRequests)
            continue;
        SCOPED_TRACE(entry.name);
        HttpSimpleRequest request = get(peers->originBase + "/first");
        request.redirectPolicy = [](const std::string&, const std::string&) { return true; };
        EXPECT_EQ(entry.run(context, request), error_code());
        EXPECT_EQ(peers->target.request(++reached).rfind("GET /hop ", 0), 0u);
    }
}

} // namespace
