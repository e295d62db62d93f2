/*
 * Checks HttpApplicationContext, which runs an io_context on its own I/O thread. When a posted
 * handler throws, the context logs the error, passes it to the callback given at construction, and
 * the thread goes on running later handlers. The context can be destroyed by its last owner from
 * inside one of its own handlers. A copy or a move shares the io_context, the thread and the
 * bandwidth meter, but gets its own connection settings and a clone of the session. The tests also
 * pin down the default settings, how userAgent and the common header list interact, and that proxy
 * equality ignores the enabled flag.
 */
#include "orvane/http/http_context.h"

#include "http/io_context_with_thread.h"
#include "orvane/http/http_bandwidth.h"
#include "orvane/http/session_emulator.h"
#include "support/log_capture.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>

using namespace orvane::http;

namespace {

// Every wait on the I/O thread is bounded by this, so a thread that hangs fails the test instead
// of blocking the run.
constexpr auto deadline = std::chrono::seconds(30);

// clone returns a session one generation newer, so a test can tell a clone from the shared
// original and count how many times it was cloned.
class CountingSession : public HttpSessionEmulator {
public:
    explicit CountingSession(int generation = 0) : generation(generation) {}
    int generation;

    boost::shared_ptr<HttpSessionEmulator> clone() const override
    {
        return boost::make_shared<CountingSession>(generation + 1);
    }

protected:
    // The hooks do nothing: only clone matters to these tests.
    void processResponseImpl(const HttpSimpleResponse&) override {}
    void updateRequestImpl(HttpSimpleRequest&) override {}
    void resetImpl() override {}
};

// Runs `work` on the context's I/O thread and waits for it.
template <typename Work>
void onIoThread(HttpApplicationContext& context, Work work)
{
    // The posted handler captures the promise by reference, and the wait below ties this call to
    // that handler having run.
    std::promise<void> done;
    boost::asio::post(context.ioContext(), [&] {
        work();
        done.set_value();
    });
    ASSERT_EQ(done.get_future().wait_for(deadline), std::future_status::ready);
}

} // namespace

TEST(HttpContext, ThrowingHandlerIsLoggedReportedAndTheThreadGoesOn)
{
    framory::test::AppLogCapture log;
    std::promise<std::string> reported;
    // The callback gets the exception a handler threw on the I/O thread and rethrows it to read
    // its message.
    HttpApplicationContext context([&](boost::exception_ptr error) {
        try {
            boost::rethrow_exception(error);
        } catch (const std::exception& e) {
            reported.set_value(e.what());
        }
    });

    std::promise<void> next;
    // The handlers run in order, so the second one completing shows that the thread went on after
    // the first one threw.
    boost::asio::post(context.ioContext(), [] { throw std::runtime_error("handler broke"); });
    boost::asio::post(context.ioContext(), [&] { next.set_value(); });

    auto reportedText = reported.get_future();
    ASSERT_EQ(reportedText.wait_for(deadline), std::future_status::ready);
    EXPECT_EQ(reportedText.get(), "handler broke");
    ASSERT_EQ(next.get_future().wait_for(deadline), std::future_status::ready);

    // The diagnostic text runs over several lines.
    std::string text;
    // The records are joined with newlines because the message is searched for after the prefix,
    // possibly on a later line.
    for (const auto& line : log.records())
        text += line + "\n";
    const auto at = text.find("[error] IO thread exception: ");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find("handler broke", at), std::string::npos) << text;
}

TEST(HttpContext, LastContextReleasedInsideItsOwnHandler)
{
    // The context is held in a unique_ptr so that a handler on its own thread can destroy it.
    auto context = std::make_unique<HttpApplicationContext>();
    std::weak_ptr<int> alive;
    auto token = std::make_shared<int>(1);
    alive = token;
    std::promise<void> released;
    std::promise<void> bothPosted;
    auto gate = bothPosted.get_future();
    boost::asio::io_context& io = context->ioContext();
    // A handler that stays queued holds `token`: it goes with the io_context.
    // The first handler waits until the second is posted: once the context
    // is gone, `io` must not be touched from here.
    boost::asio::post(io, [&, token] {
        gate.wait();
        // This drops the only context, from the I/O thread itself, while the second handler is
        // still queued.
        context.reset();
        released.set_value();
    });
    boost::asio::post(io, [token] {});
    bothPosted.set_value();
    // From here the two queued handlers hold the only references to the int, so alive expires only
    // when both are gone.
    token.reset();
    ASSERT_EQ(released.get_future().wait_for(deadline), std::future_status::ready);

    // The detached thread destroys the io_context, and the queued handler
    // with it, once run() returns.
    const auto until = std::chrono::steady_clock::now() + deadline;
    // Destruction happens on the detached thread after this point, so the test polls with yield
    // until the deadline.
    while (!alive.expired() && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
    EXPECT_TRUE(alive.expired());
}

TEST(HttpContext, CopiesShareThreadAndMeterButNotSettings)
{
    HttpApplicationContext original;
    original.userAgent("Framory/2.0");
    original.session(boost::make_shared<CountingSession>());
    original.connectionSettings()->openTimeout = 5000;

    // The copy constructor and the copy assignment are checked in the same way by the loop below.
    HttpApplicationContext copy(original);
    HttpApplicationContext assigned;
    assigned = original;

    for (HttpApplicationContext* made : {&copy, &assigned}) {
        // Same io_context address and same meter pointer, but a separate settings object that
        // still holds the copied 5000.
        EXPECT_EQ(&made->ioContext(), &original.ioContext());
        EXPECT_EQ(made->bandwidth(), original.bandwidth());
        EXPECT_NE(made->connectionSettings(), original.connectionSettings());
        EXPECT_EQ(made->connectionSettings()->openTimeout, 5000);
        // Changed: the common header fields come along with a copy.
        EXPECT_EQ(made->userAgent(), "Framory/2.0");
        ASSERT_TRUE(made->session());
        EXPECT_NE(made->session(), original.session());
        // Generation 1 means the original's session, generation 0, was cloned exactly once for
        // each copy.
        EXPECT_EQ(static_cast<CountingSession&>(*made->session()).generation, 1);
    }
    // Changing the copy's settings leaves the original's value untouched, which shows the settings
    // object is not shared.
    copy.connectionSettings()->openTimeout = 10;
    EXPECT_EQ(original.connectionSettings()->openTimeout, 5000);

    // A move of a copy still refers to the same io_context as the original.
    HttpApplicationContext moved(std::move(copy));
    EXPECT_EQ(&moved.ioContext(), &original.ioContext());

    // A copy keeps the I/O thread running after the original is gone.
    auto first = std::make_unique<HttpApplicationContext>();
    HttpApplicationContext second(*first);
    first.reset();
    bool ran = false;
    // The handler runs on the thread that the destroyed first context started, kept alive by
    // second.
    onIoThread(second, [&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(HttpContext, DefaultsAndHeaders)
{
    HttpApplicationContext context;
    const auto settings = context.connectionSettings();
    EXPECT_EQ(settings->openTimeout, 120000);
    EXPECT_EQ(settings->readTimeout, 120000);
    EXPECT_EQ(settings->limiterTimeout, 100);
    EXPECT_EQ(settings->maxRedirects, 20u);   // changed: a redirect loop ends
    EXPECT_EQ(settings->proxy.port, "http");
    EXPECT_TRUE(settings->proxy.enabled);
    EXPECT_FALSE(context.session());
    EXPECT_EQ(context.userAgent(), "");

    // userAgent replaces the lowercase "user-agent" entry in place, keeping its name and position,
    // so the list still has two entries.
    context.commonHeaders({{"user-agent", "old"}, {"Accept", "*/*"}});
    context.userAgent("new");
    ASSERT_EQ(context.commonHeaders().size(), 2u);
    EXPECT_EQ(context.commonHeaders()[0].name, "user-agent");
    EXPECT_EQ(context.userAgent(), "new");
    // Setting the list to a copy of itself keeps it unchanged, with no duplicate entries.
    context.commonHeaders(context.commonHeaders());
    EXPECT_EQ(context.commonHeaders().size(), 2u);

    // A new context's meter has no maximum, so it never reports an exceeded bandwidth.
    EXPECT_FALSE(context.bandwidth()->exceedBandwidth());
}

TEST(HttpContext, ProxyEqualityIgnoresEnabled)
{
    // The fields are, in order: type, address, port, user, password and enabled.
    HttpProxySettings a{ProxyType::SOCKS5, "127.0.0.1", "1080", "u", "p", true};
    HttpProxySettings b = a;
    b.enabled = false;
    EXPECT_EQ(a, b);
    // The unary + turns each captureless lambda into a plain function pointer, so the braced list
    // has one element type that the loop can deduce.
    for (auto change : {+[](HttpProxySettings& p) { p.type = ProxyType::SOCKS4; },
                        +[](HttpProxySettings& p) { p.address = "localhost"; },
                        +[](HttpProxySettings& p) { p.port = "1081"; },
                        +[](HttpProxySettings& p) { p.user = "v"; },
                        +[](HttpProxySettings& p) { p.password = "q"; }}) {
        HttpProxySettings c = a;
        change(c);
        EXPECT_NE(a, c);
    }
}
