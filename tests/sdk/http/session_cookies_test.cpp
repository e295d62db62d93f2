/*
 * Tests the cookie-storing session: Set-Cookie handling, domain and path matching, merging with
 * the caller's cookies, input that must be skipped, private versus shared stores, concurrent use,
 * and agreement with curl. responseFrom and requestCookies build the minimal response and request
 * records that processResponse and updateRequest read. The curl comparison forks a Python HTTP
 * server that reports its port on standard output. Each step runs curl with one cookie jar for the
 * whole test and asks the session which cookies it would send. The step's Set-Cookie headers are
 * fed to the session only after that comparison.
 */
#include "http/session_emulator_cookies.h"

#include "support/file_contents.h"
#include "support/run_process.h"
#include "support/temp_dir.h"

#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <set>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using namespace orvane::http;

namespace {

HttpSimpleResponse responseFrom(const std::string& url, HttpHeaders headers)
{
    // Only the URL and headers are filled in, because those are what cookie processing takes from
    // a response.
    HttpSimpleResponse response;
    response.url = url;
    response.headers = std::move(headers);
    return response;
}

// The caller's cookies are placed first, so the result shows how updateRequest merges stored
// cookies over them.
HttpCookies requestCookies(HttpSessionEmulator& session, const std::string& url, HttpCookies own = {})
{
    HttpSimpleRequest request;
    request.url = url;
    request.cookies = std::move(own);
    session.updateRequest(request);
    return request.cookies;
}

} // namespace

TEST(CookieSession, ResponsesAndRequests)
{
    // The session is built on a fresh cookie_store object, not on a shared pointer to one.
    auto session = HttpSessionEmulator::createExt(cookie_store());

    // Header names arrive in mixed case, and all the "Set-Cookie" spellings are read.
    session->processResponse(responseFrom("http://news.site.tld/a/b", {{"SET-COOKIE", "sid=1; Domain=site.tld; Path=/"},
                                                                       {"Set-Cookie2", "old=1"},
                                                                       {"set-cookie", "sid=2; Path=/"}}));
    // Both are sent; the parent domain's cookie comes last and wins the name.
    EXPECT_EQ(session->cookies("http://news.site.tld/"), (HttpCookies{{"sid", "1"}}));
    // Only the domain cookie reaches site.tld, because "sid=2" has no Domain and so belongs to
    // news.site.tld alone.
    EXPECT_EQ(session->cookies("http://site.tld/"), (HttpCookies{{"sid", "1"}}));
    EXPECT_TRUE(session->cookies("http://elsewhere.tld/").empty());
    // A relative URL has no host, so no cookie matches it.
    EXPECT_TRUE(session->cookies("/relative").empty());

    // A scheme spelled in capitals is not taken as a secure channel.
    session->processResponse(responseFrom("HTTPS://news.site.tld/", {{"Set-Cookie", "sec=1; Secure"}}));
    session->processResponse(responseFrom("/no-host", {{"Set-Cookie", "nohost=1"}}));
    // "sec" is absent because the response came from a capitalised scheme. "nohost" is absent
    // because its response URL had no host to store it under.
    EXPECT_EQ(session->cookies("https://news.site.tld/").count("sec"), 0u);
    EXPECT_EQ(session->cookies("https://news.site.tld/").count("nohost"), 0u);

    // Changed: without a path in the URL the cookie path is "/" (RFC default-path).
    session->processResponse(responseFrom("http://plain.tld", {{"Set-Cookie", "root=1"}}));
    // "root" was set from a URL with no path, so its path is "/" and it matches any deeper page.
    EXPECT_EQ(session->cookies("http://plain.tld/deep/page"), (HttpCookies{{"root", "1"}}));

    // A stored cookie overrides the caller's, and an empty stored value removes it.
    session->processResponse(responseFrom("http://plain.tld/", {{"Set-Cookie", "empty=; Path=/"}}));
    // The stored root=1 replaces "mine", the stored empty value drops "empty", and own=1, unknown
    // to the store, passes through.
    EXPECT_EQ(requestCookies(*session, "http://plain.tld/", {{"root", "mine"}, {"empty", "mine"}, {"own", "1"}}),
              (HttpCookies{{"root", "1"}, {"own", "1"}}));

    EXPECT_TRUE(session->processRedirect({{"Location", "http://elsewhere/"}}));
    session->reset();
    // After reset the store sends nothing, even for a host that had cookies.
    EXPECT_TRUE(session->cookies("http://plain.tld/").empty());
}

TEST(CookieSession, UnparseableHeadersAreSkippedNeverThrown)
{
    auto session = HttpSessionEmulator::createExt(cookie_store());
    // "big=1" followed by 16 copies of "; x" makes 17 semicolon-separated parts. That header and
    // the 70000-character value are both skipped, and only ok=1 is kept.
    std::string seventeen = "big=1";
    for (int i = 0; i < 16; ++i)
        seventeen += "; x";
    EXPECT_NO_THROW(session->processResponse(responseFrom(
        "http://h.test/", {{"Set-Cookie", seventeen}, {"Set-Cookie", "a=" + std::string(70000, 'v')},
                           {"Set-Cookie", "ok=1"}})));
    EXPECT_EQ(session->cookies("http://h.test/"), (HttpCookies{{"ok", "1"}}));

    const std::string deep = "http://a.b.c.d.e.f.g.h.i/";
    // A host of nine labels must be handled without a throw; no cookie comes back for it.
    EXPECT_NO_THROW(session->processResponse(responseFrom(deep, {{"Set-Cookie", "x=1"}})));
    EXPECT_NO_THROW(EXPECT_TRUE(session->cookies(deep).empty()));
    const std::string longHost = "http://" + std::string(300, 'h') + "/";
    HttpHeaders headers;
    // A 300-character host yields no headers from an empty header list, and no throw.
    EXPECT_NO_THROW(headers = HttpSessionUpdateHeaders(session, longHost, {}));
    EXPECT_TRUE(headers.empty());
}

TEST(CookieSession, PrivateAndSharedStores)
{
    auto shared = std::make_shared<cookie_store>();
    auto session = HttpSessionEmulator::createExt(shared);
    cookie added;
    // A host-only cookie written straight into the shared store becomes visible through the
    // session.
    added.name("sessionid").value("s").domain("photos.test").path("/").host_only(true);
    shared->update(added);
    EXPECT_EQ(session->cookies("http://photos.test/x"), (HttpCookies{{"sessionid", "s"}}));

    session->processResponse(responseFrom("http://photos.test/", {{"Set-Cookie", "csrftoken=t; Path=/"}}));
    // The store now holds sessionid and csrftoken, so it has 2 entries.
    EXPECT_EQ(shared->size(), 2u) << "the creator sees what responses set";

    // The fork holds what the store had at clone time and does not see cookies set afterwards.
    auto fork = session->clone();
    session->processResponse(responseFrom("http://photos.test/", {{"Set-Cookie", "late=1; Path=/"}}));
    EXPECT_EQ(fork->cookies("http://photos.test/").count("late"), 0u);
    EXPECT_EQ(fork->cookies("http://photos.test/").count("csrftoken"), 1u);

    session->reset();
    EXPECT_EQ(shared->size(), 0u) << "reset empties the shared store for every holder";
    // The fork still sends sessionid and csrftoken after the reset, so its cookies are not in the
    // emptied shared store.
    EXPECT_EQ(fork->cookies("http://photos.test/").size(), 2u);

    // A null store pointer is refused at creation.
    EXPECT_THROW(HttpSessionEmulator::createExt(std::shared_ptr<cookie_store>()), std::runtime_error);
}

TEST(CookieSession, ThreadsShareOneSession)
{
    auto session = HttpSessionEmulator::createExt(cookie_store());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // Eight threads each run 200 iterations over five hosts, and (t + i) % 4 picks one of four
    // operations. No response ever sets "bogus", so finding it counts as a failure.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string url = "http://h" + std::to_string(i % 5) + ".test/p";
                switch ((t + i) % 4) {
                case 0:
                    session->processResponse(responseFrom(url, {{"Set-Cookie", "n" + std::to_string(i) + "=v; Path=/"}}));
                    break;
                case 1:
                    if (requestCookies(*session, url).count("bogus"))
                        ++failures;
                    break;
                case 2:
                    session->clone()->cookies(url);
                    break;
                default:
                    // The reset happens only on iterations 0, 50, 100 and 150, and only in a
                    // thread whose (t + i) % 4 is 3. Every other pass rewrites a Cookie header.
                    if (i % 50 == 0)
                        session->reset();
                    else
                        HttpSessionUpdateHeaders(session, url, {{"Cookie", "a=1"}});
                }
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

// The same Set-Cookie responses through curl (Debian's curl, with libpsl)
// and through the session: the cookies each sends on follow-up requests must
// be the same. Names are on the loopback address through --resolve and the
// Host header.
namespace {

class LoopbackServer {
public:
    // `script` prints its port on the first line of its standard output.
    explicit LoopbackServer(const std::string& script, const std::vector<std::string>& args)
    {
        // Everything the child needs is made before the fork: after it, the
        // child only calls what is safe in a copy of a threaded process.
        std::vector<const char*> argv{"python3", "-c", script.c_str()};
        // argv points into `script` and `args`, so both must outlive the execvp in the child.
        for (const auto& arg : args)
            argv.push_back(arg.c_str());
        argv.push_back(nullptr);
        int out[2];
        // The pipe carries the child's standard output, from which the port line is read.
        if (::pipe(out) != 0)
            throw std::runtime_error("pipe");
        pid_ = ::fork();
        // The child makes its standard output the pipe's write end, closes both original ends and
        // execs. _exit(127) ends it if exec fails, without running the parent's copied exit
        // handlers.
        if (pid_ == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execvp("python3", const_cast<char* const*>(argv.data()));
            ::_exit(127);
        }
        ::close(out[1]);
        std::string line;
        char c;
        // Bytes are read one at a time until a newline or end of stream. If the child dies first,
        // the port stays empty, which AgreesWithCurl asserts against.
        while (::read(out[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close(out[0]);
        port_ = line;
    }
    // SIGTERM stops serve_forever, and waitpid reaps the child.
    ~LoopbackServer()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    const std::string& port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::string port_;
};

// Serves the Set-Cookie headers of step N for "?set=N" and always answers
// with the Cookie header it got.
const char serverScript[] = R"(
import http.server, json, sys, urllib.parse
steps = json.loads(sys.argv[1])
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        query = urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query)
        body = (self.headers.get('Cookie') or '').encode()
        self.send_response(200)
        for value in steps.get(query.get('set', [''])[0], []):
            self.send_header('Set-Cookie', value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

// The index of a step in the list is the N of its "?set=N" query.
struct Step {
    std::string host;
    std::string path;   // path and query
    std::vector<std::string> setCookies;   // empty: a follow-up request
};

// Only quote and backslash are escaped, which is enough for these cookie strings.
std::string jsonString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
        out += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
    return out + "\"";
}

// "a=1; b=2" becomes {"a=1", "b=2"}. A set ignores order between curl and the session, and an
// empty header gives an empty set.
std::set<std::string> cookieSet(const std::string& header)
{
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, header, [](char c) { return c == ';'; });
    std::set<std::string> set;
    for (auto& piece : pieces) {
        boost::algorithm::trim(piece);
        if (!piece.empty())
            set.insert(piece);
    }
    return set;
}

} // namespace

TEST(CookieSession, AgreesWithCurl)
{
    const std::vector<Step> steps = {
        {"news.site.tld", "/a/b?set=0",
         {"sid=1; Domain=site.tld; Path=/", "host=h1", "doc=d; Path=/docs", "tldc=x; Domain=tld",
          "bad=1; Domain=badsite.tld", "dflt=1", "up=1; Domain=.Site.TLD; Path=/"}},
        {"news.site.tld", "/", {}},
        {"site.tld", "/docs/x", {}},
        {"news.site.tld", "/a/c", {}},
        {"news.site.tld", "/docsy", {}},
        {"news.site.tld", "/docs/page", {}},
        {"a.news.site.tld", "/docs", {}},
        // A deletion alone in its response: curl 7.88 (-b/-c on one jar)
        // brings back a cookie deleted by Max-Age=0 when the same response
        // carries further Set-Cookie headers; RFC 6265 deletes it, and so
        // does the session.
        {"news.site.tld", "/?set=7", {"sid=; Max-Age=0; Domain=site.tld; Path=/"}},
        {"news.site.tld", "/?set=8", {"doc=gone; Path=/docs; Expires=Thu, 01 Jan 1970 00:00:00 GMT"}},
        {"news.site.tld", "/?set=9", {"host=h2", "sec=1; Secure"}},
        {"news.site.tld", "/docs", {}},
        {"a.example.co.uk", "/?set=11", {"uk1=1; Domain=co.uk", "uk2=2; Domain=example.co.uk", "uk3=3"}},
        {"b.example.co.uk", "/", {}},
        {"a.example.co.uk", "/", {}},
        {"evilsite.tld", "/?set=14", {"steal=1; Domain=site.tld; Path=/", "mine=1; Path=/"}},
        {"news.site.tld", "/", {}},
        {"evilsite.tld", "/", {}},
    };
    // Builds an object keyed by step index, such as {"0": [...], "7": [...]}, and skips follow-up
    // steps.
    std::string json = "{";
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].setCookies.empty())
            continue;
        std::vector<std::string> values;
        for (const auto& v : steps[i].setCookies)
            values.push_back(jsonString(v));
        // json.size() is 1 only before the first entry, so every later entry gets a leading comma.
        json += (json.size() > 1 ? ", " : "") + jsonString(std::to_string(i)) + ": [" + boost::algorithm::join(values, ", ") + "]";
    }
    json += "}";

    // The JSON reaches the script as sys.argv[1].
    LoopbackServer server(serverScript, {json});
    ASSERT_FALSE(server.port().empty());
    framory::test::TempDir dir;
    const std::string jar = dir.file("jar");
    auto session = HttpSessionEmulator::createExt(cookie_store());
    int requestsWithCookies = 0;

    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        const std::string url = "http://" + step.host + ":" + server.port() + step.path;
        // Reading and writing one jar with -b and -c carries cookies between steps. --resolve maps
        // host:port to the loopback address, and the body curl prints is the Cookie header the
        // server received.
        const auto curl = framory::test::runProcess(
            {"curl", "-s", "-c", jar, "-b", jar, "--resolve", step.host + ":" + server.port() + ":127.0.0.1", url});
        ASSERT_EQ(curl.exitCode, 0) << url << curl.errors;

        // What curl sent with this request, against what the session would add.
        std::set<std::string> ours;
        // The session is asked before this step's Set-Cookie headers are fed in, matching curl,
        // which sends its cookies before it receives the answer.
        for (const auto& [name, value] : session->cookies(url))
            ours.insert(name + "=" + value);
        EXPECT_EQ(ours, cookieSet(curl.output)) << "step " << i << ": " << url;
        requestsWithCookies += !ours.empty();

        // The session is fed the same Set-Cookie headers that the server sent to curl for this
        // step.
        if (!step.setCookies.empty()) {
            HttpHeaders headers;
            for (const auto& value : step.setCookies)
                headers.emplace_back("Set-Cookie", value);
            session->processResponse(responseFrom(url, headers));
        }
    }
    // Every "?set=N" step was served: the comparison was not between empties.
    EXPECT_GE(requestsWithCookies, 12);
}
