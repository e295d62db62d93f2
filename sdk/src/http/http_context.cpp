// HttpApplicationContext, its settings values and ProxyType's text form.

#include "orvane/http/http_context.h"

#include "http/io_context_with_thread.h"
#include "orvane/http/http_bandwidth.h"
#include "orvane/http/session_emulator.h"

#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>


namespace orvane::http {

namespace {

// The window of every context's meter.
constexpr int bandwidthPeriodMs = 1000;

} // namespace

bool operator==(const HttpProxySettings& a, const HttpProxySettings& b)
{
    // Two settings are equal only when all five fields match, credentials included.
    return a.type == b.type && a.address == b.address && a.port == b.port && a.user == b.user &&
           a.password == b.password;
}

bool operator!=(const HttpProxySettings& a, const HttpProxySettings& b)
{
    return !(a == b);
}

// Holds the state behind a context. Copies of a context share its thread and bandwidth meter but
// get their own settings and session.
class HttpApplicationContext::Impl {
public:
    // ioThread is declared first, so it is built before the meter that runs on its io_context. The
    // meter is started at once and uses a 1000 ms window.
    explicit Impl(boost::function<void(boost::exception_ptr)> errorHandler)
        : ioThread(IoContextWithThread::create(std::move(errorHandler))),
          bandwidth(HttpBandwidth::create(ioThread->io(), bandwidthPeriodMs)),
          settings(boost::make_shared<HttpConnectionSettings>())
    {
        bandwidth->start();
    }

    // Shares the thread and the meter. The common header fields come along:
    // the updater and the media downloads make their requests through copies
    // and would otherwise send no User-Agent.
    Impl(const Impl& other)
        : ioThread(other.ioThread), bandwidth(other.bandwidth),
          settings(other.settings ? boost::make_shared<HttpConnectionSettings>(*other.settings) : nullptr),
          commonHeaders(other.commonHeaders), session(other.session ? other.session->clone() : nullptr)
    {
    }

    // Shared by every copy of the context, so all copies run on one I/O thread.
    boost::shared_ptr<IoContextWithThread> ioThread;
    boost::shared_ptr<HttpBandwidth> bandwidth;
    boost::shared_ptr<HttpConnectionSettings> settings;
    HttpHeaders commonHeaders;
    // Copies hold a clone, so cookies a copy learns stay in that copy.
    boost::shared_ptr<HttpSessionEmulator> session;
};

HttpApplicationContext::HttpApplicationContext(boost::function<void(boost::exception_ptr)> errorHandler)
    : impl_(std::make_unique<Impl>(std::move(errorHandler)))
{
}

// The copy gets a new Impl from the copying constructor: the thread and meter are shared, while
// the settings and session are duplicated.
HttpApplicationContext::HttpApplicationContext(const HttpApplicationContext& other)
    : impl_(std::make_unique<Impl>(*other.impl_))
{
}

HttpApplicationContext& HttpApplicationContext::operator=(const HttpApplicationContext& other)
{
    // Self-assignment keeps the existing Impl instead of rebuilding it from itself.
    if (this != &other)
        impl_ = std::make_unique<Impl>(*other.impl_);
    return *this;
}

// The moved-from context is left holding no Impl.
HttpApplicationContext::HttpApplicationContext(HttpApplicationContext&& other) noexcept = default;
HttpApplicationContext& HttpApplicationContext::operator=(HttpApplicationContext&& other) noexcept = default;
HttpApplicationContext::~HttpApplicationContext() = default;

boost::shared_ptr<HttpConnectionSettings> HttpApplicationContext::connectionSettings() const
{
    // The shared pointer itself is returned, so changes made through it reach this context and any
    // holder of the same pointer.
    return impl_->settings;
}

void HttpApplicationContext::connectionSettings(const boost::shared_ptr<HttpConnectionSettings>& settings)
{
    impl_->settings = settings;
}

const boost::shared_ptr<HttpSessionEmulator>& HttpApplicationContext::session() const
{
    return impl_->session;
}

void HttpApplicationContext::session(const boost::shared_ptr<HttpSessionEmulator>& session)
{
    impl_->session = session;
}

const HttpHeaders& HttpApplicationContext::commonHeaders() const
{
    return impl_->commonHeaders;
}

void HttpApplicationContext::commonHeaders(const HttpHeaders& headers)
{
    // Guards assigning the context's own header set to itself.
    if (&headers != &impl_->commonHeaders)
        impl_->commonHeaders = headers;
}

std::string HttpApplicationContext::userAgent() const
{
    return GetHttpHeaderValue(impl_->commonHeaders, "user-agent");
}

void HttpApplicationContext::userAgent(const std::string& value)
{
    // Stored among the common header fields, so copies made afterwards carry it.
    impl_->commonHeaders.SetHeader("User-Agent", value);
}

boost::asio::io_context& HttpApplicationContext::ioContext()
{
    return impl_->ioThread->io();
}

boost::shared_ptr<HttpBandwidth> HttpApplicationContext::bandwidth() const
{
    return impl_->bandwidth;
}

boost::shared_ptr<void> HttpApplicationContext::ioThreadShare() const
{
    // The I/O thread holder is handed out without its type; holding the result keeps it alive.
    return impl_->ioThread;
}

} // namespace orvane::http
