// The photo-service session over 2,000 request/answer pairs in memory, cycling
// over 20 answers (GraphQL answers of 20-250 KB, status answers, HTML pages
// of 100-450 KB with shared data, some Set-Cookie lines, a login redirect).
// Ours: InstagramSession's updateRequest and processResponse with all four
// callbacks. Peer: the bare cookie-keeping session on the same pairs plus
// one nlohmann::json::parse of each JSON body or page's shared data, the
// least any watcher of these answers does. The event counts must come out
// as the answers were made.
#include "orvane/http/cookie_store.h"
#include "orvane/http/http_utils.h"
#include "orvane/http/session_emulator.h"
#include "orvane/instagram/instagram_session.h"
#include "orvane/instagram/service_hosts.h"
#include "support/bench_support.h"
#include "support/feed_document.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace orvane::http;
using namespace orvane::instagram;

namespace {

// 2,000 pairs over the 20-answer script make exactly 100 passes; main's expected totals are
// per-pass counts times 2000 / 20, so a total that is not a multiple of the script's length would
// leave a partial pass uncounted.
constexpr int kPairs = 2000;

// One request as the client sends it and the canned answer replayed for it; the script builds each
// pair once and every pass reuses it.
struct Pair {
    HttpSimpleRequest request;
    HttpSimpleResponse answer;
};

HttpSimpleRequest get(const std::string& url)
{
    HttpSimpleRequest request;
    request.url = url;
    return request;
}

// Cookies are parsed from the headers before the headers are moved into the answer, so the answer
// carries both the parsed cookies and the raw Set-Cookie lines.
HttpSimpleResponse answerOf(const std::string& url, HttpHeaders headers, std::string body)
{
    HttpSimpleResponse answer;
    answer.url = url;
    answer.cookies = ParseHttpCookies(headers);
    answer.headers = std::move(headers);
    answer.content = std::move(body);
    return answer;
}

// An HTML page of about `bytes` bytes: the feed takes nine tenths, and two runs of spaces of one
// twentieth each surround the script holding the shared data. For bytes = 102400 that is a
// 92160-byte feed and two 5120-byte pads. With challenge set, a Challenge entry comes before
// ProfilePage in entry_data.
std::string page(std::size_t bytes, bool challenge)
{
    const std::string feed = framory::bench::feedDocument(bytes * 9 / 10);
    std::string text = "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Page</title>"
                       "<link rel=\"stylesheet\" href=\"/static/app.css\"></head><body><div id=\"react-root\">";
    text.append(bytes / 20, ' ');
    text += R"(<script type="text/javascript">window._sharedData = {"config":{"csrf_token":"tok","viewer":null},)"
            R"("entry_data":{)";
    text += challenge ? R"("Challenge":[{"challengeType":"SelectVerificationMethodForm"}],)" : "";
    text += R"("ProfilePage":[)" + feed + R"(]},"rollout_hash":"5d7d5d1c1a2b","rhx_gis":"9f3c"};</script>)";
    text.append(bytes / 20, ' ');
    return text + "</div></body></html>";
}

// The 20 answers, and how many events one pass over them raises.
struct Script {
    std::vector<Pair> pairs;
    // Per-pass counts of what the session's callbacks should report over one cycle of the pairs;
    // main multiplies them by the number of passes.
    int sessionsPerPass = 0, successesPerPass = 0, challengesPerPass = 0, reloginsPerPass = 0;
};

Script makeScript()
{
    Script script;
    const std::string graphql = "https://www.svc.test/graphql/query/?query_hash=56a7068fea504063273cc2120ffd54f3"
                                "&variables=%7B%22id%22%3A%22123%22%2C%22first%22%3A12%7D";
    const HttpHeaders json{{"Content-Type", "application/json; charset=utf-8"}};
    const HttpHeaders html{{"Content-Type", "text/html; charset=utf-8"}};
    // Counts withSession calls so that each one sets a different sessionid (s1 to s4 over the
    // script); consecutive session cookies therefore differ, even across the wrap from the last
    // pair back to the first.
    int session = 0;
    const auto withSession = [&session](HttpHeaders headers) {
        headers.emplace_back("Set-Cookie", "sessionid=s" + std::to_string(++session) +
                                               "; Domain=.svc.test; Path=/; Secure; HttpOnly; Max-Age=31536000");
        headers.emplace_back("Set-Cookie", "csrftoken=c" + std::to_string(session) + "; Domain=.svc.test; Path=/");
        return headers;
    };
    // Eight JSON answers, each counted as one success; only the 120 KB one also sets a session,
    // which is the single session counted after this loop.
    for (const std::size_t kb : {20, 50, 80, 120, 160, 200, 230, 250}) {
        script.pairs.push_back({get(graphql), answerOf(graphql, kb == 120 ? withSession(json) : json,
                                                       framory::bench::feedDocument(kb * 1024))});
        ++script.successesPerPass;
    }
    script.sessionsPerPass = 1;
    const std::vector<std::pair<std::string, int>> statuses = {{R"({"status":"ok"})", 1},
                                                               {R"({"status":"fail","message":"checkpoint_required"})", 0},
                                                               {R"({"user":true,"status":"ok"})", 1},
                                                               {R"({"message":"login_required","status":"fail"})", 0}};
    // Two status bodies are successes that set a new session, two are failures that set neither,
    // adding 2 to each count: 10 successes and 3 sessions so far.
    for (const auto& [body, ok] : statuses) {
        HttpSimpleRequest post = get("https://www.svc.test/web/likes/1/like/");
        post.method = boost::beast::http::verb::post;
        script.pairs.push_back({post, answerOf(post.url, ok ? withSession(json) : json, body)});
        script.successesPerPass += ok;
        script.sessionsPerPass += ok;
    }
    std::size_t kb = 100;
    // Six pages of 100, 170, 240, 310, 380 and 450 KB; only the fourth (i == 3, 310 KB) carries
    // the Challenge entry, hence one challenge per pass.
    for (int i = 0; i < 6; ++i, kb += 70) {
        const std::string url = "https://www.svc.test/user" + std::to_string(i) + "/";
        script.pairs.push_back({get(url), answerOf(url, html, page(kb * 1024, i == 3))});
    }
    script.challengesPerPass = 1;
    const std::string moved = "https://www.svc.test/accounts/edit/";
    // The redirect has only a Location header and an empty body; the root page after it also has
    // an empty body but a fresh session cookie, bringing sessions per pass to 4. Neither empty
    // body parses, which is why the peer expects 18 parses per pass, not 20.
    script.pairs.push_back(
        {get(moved), answerOf(moved, {{"Location", "https://www.svc.test/accounts/login/?next=/accounts/edit/"}}, "")});
    script.pairs.push_back({get("https://www.svc.test/"), answerOf("https://www.svc.test/", withSession(html), "")});
    script.reloginsPerPass = 1;
    script.sessionsPerPass += 1;
    return script;
}

// The shared data of a page, cut as plainly as it can be.
std::string sharedDataOf(const std::string& text)
{
    const auto start = text.find("window._sharedData = ");
    if (start == std::string::npos)
        return {};
    // 21 is the length of the marker found above, so the cut starts at the opening brace and ends
    // before the first ";</script>" after it. Text without the marker yields an empty string,
    // which the parse then discards.
    const auto from = start + 21;
    return text.substr(from, text.find(";</script>", from) - from);
}

} // namespace

int main()
{
    // Registers the three hosts that the script's URLs and cookie domains use, before either
    // session is built.
    ServiceHosts::configure({"www.svc.test", "svc.test", "i.svc.test"});
    const Script script = makeScript();
    std::size_t bytes = 0;
    for (const Pair& pair : script.pairs)
        bytes += pair.answer.content.size();
    std::printf("%zu answers, %zu bytes in one pass\n", script.pairs.size(), bytes);

    int sessions = 0, successes = 0, challenges = 0, relogins = 0;
    std::size_t parsed = 0;
    const auto timings = framory::bench::bestOfAlternating(
        [&] {
            // The timed side runs once per round, so the counters restart on each run and main
            // checks the last run's totals. The four callbacks are positional: relogin, new
            // session, challenge, success, as the counters they bump show.
            sessions = successes = challenges = relogins = 0;
            auto session = InstagramSession::create(
                std::make_shared<cookie_store>(), [&](const std::string&) { ++relogins; },
                [&](const std::string&) { ++sessions; }, [&](const std::string&) { ++challenges; },
                [&] { ++successes; });
            for (int i = 0; i < kPairs; ++i) {
                const Pair& pair = script.pairs[i % script.pairs.size()];
                // Each step works on a copy of the stored request, so nothing updateRequest
                // changes carries into the next pass.
                HttpSimpleRequest request = pair.request;
                session->updateRequest(request);
                session->processResponse(pair.answer);
            }
        },
        [&] {
            parsed = 0;
            auto session = HttpSessionEmulator::createExt(std::make_shared<cookie_store>());
            for (int i = 0; i < kPairs; ++i) {
                const Pair& pair = script.pairs[i % script.pairs.size()];
                HttpSimpleRequest request = pair.request;
                session->updateRequest(request);
                session->processResponse(pair.answer);
                const std::string& body = pair.answer.content;
                // Pages start with the doctype and only their shared data is parsed; an empty body
                // fails this test and goes to the parse as it is.
                const bool isPage = body.compare(0, 9, "<!DOCTYPE") == 0;
                // The no-exceptions form returns a discarded value on bad or empty input instead
                // of throwing, so such bodies just go uncounted.
                const nlohmann::json tree =
                    nlohmann::json::parse(isPage ? sharedDataOf(body) : body, nullptr, false);
                parsed += !tree.is_discarded();
            }
        });

    // 100 passes of 20 pairs; each expected total is this times the per-pass count, e.g. 100 x 4 =
    // 400 new sessions, 100 x 10 = 1000 successes, 100 x 18 = 1800 parses.
    const int passes = kPairs / static_cast<int>(script.pairs.size());
    framory::bench::requireSame("new sessions", std::to_string(sessions), std::to_string(passes * script.sessionsPerPass));
    framory::bench::requireSame("successes", std::to_string(successes), std::to_string(passes * script.successesPerPass));
    framory::bench::requireSame("challenges", std::to_string(challenges),
                                std::to_string(passes * script.challengesPerPass));
    framory::bench::requireSame("relogins", std::to_string(relogins), std::to_string(passes * script.reloginsPerPass));
    framory::bench::requireSame("parsed", std::to_string(parsed), std::to_string(passes * 18));

    // Seconds become milliseconds; the ratio is ours over peer, so below 1 means the full session
    // costs less than the bare one plus a parse.
    const double ours = timings.ours * 1000;
    const double peer = timings.peer * 1000;
    std::printf("session_watch: ratio %.3f (ours %.1f ms, peer %.1f ms, %d answers)\n", ours / peer, ours, peer,
                kPairs);
}
