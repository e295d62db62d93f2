// The frame of the proxy connects and the target port of a service.

#include "http/proxy_operation.h"

#include "orvane/http/http_log.h"

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <boost/weak_ptr.hpp>

#include <netdb.h>
#include <arpa/inet.h>

#include <array>
#include <cstdio>

namespace orvane::http::detail::connect {

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

// owner_ keeps the connection only weakly, so the operation never keeps it alive; transport_ is
// kept strongly for the operation's lifetime, so whatever holds the socket outlives every pending
// read and write.
ProxyOperation::ProxyOperation(const char* className, const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket,
                               std::shared_ptr<void> transport, ProxyTarget target, OpenHandler handler,
                               error_code cutReply)
    : socket_(socket), target_(std::move(target)), log_(log::channel, className, logTag(owner.get())), owner_(owner),
      transport_(std::move(transport)), handler_(std::move(handler)), cutReply_(cutReply)
{
    log_.write(severity::trace, "starting coro");
}

ProxyOperation::~ProxyOperation() = default;

void ProxyOperation::connectToProxy(Lock& lock, HttpBase& connection, Step next)
{
    // The completion goes through then<>, so `next` runs under the connection mutex only when the
    // connect succeeded; any failure goes to finish with the connect's error code.
    directConnect(lock, connection, connection.trackingPtr(), socket_, transport_, target_.proxy.address, target_.proxy.port,
                  then<>(std::move(next)));
}

void ProxyOperation::write(Lock& lock, asio::const_buffer bytes, Step next)
{
    // The write is queued before the lock is dropped, which keeps the Step rule: the step returns
    // with the mutex released, and the completion takes it again in resume.
    asio::async_write(socket_, bytes, then<std::size_t>(std::move(next)));
    lock.unlock();
}

void ProxyOperation::read(Lock& lock, asio::mutable_buffer bytes, Step next)
{
    asio::async_read(socket_, bytes,
                     [self = shared_from_this(), next = std::move(next)](error_code ec, std::size_t) {
                         // A close in the middle of a proxy reply becomes the protocol's failure
                         // code (SOCKS4 91, SOCKS5 1), so the open never sees a bare end of file.
                         if (ec == asio::error::eof)
                             ec = self->cutReply_;
                         self->resume(ec, next);
                     });
    lock.unlock();
}

void ProxyOperation::resume(error_code ec, const Step& next)
{
    Lock lock;
    // ec is tested only after resumeWith, so `next` runs only when both the wait and resumeWith
    // left no error; otherwise the operation finishes with that code.
    auto owner = resumeWith(owner_, lock, ec);
    if (ec)
        return finish(lock, ec);
    next(lock, *owner);
}

void ProxyOperation::finish(Lock& lock, error_code ec)
{
    // postFinish passes a lock that owns nothing, so finish unlocks only what it really holds.
    if (lock.owns_lock())
        lock.unlock();
    if (ec && finishingRecord_)
        log_.write(severity::warning, "coro finished with ec = ", codeText(ec), ", ", ec.message(), ", proxy = ",
                   target_.proxy.address, ":", target_.proxy.port, ", host = ", target_.host, ", service = ",
                   target_.service);
    // The handler is moved into a local before the call, which leaves handler_ empty while the
    // callback runs.
    auto handler = std::move(handler_);
    handler(ec);
}

void ProxyOperation::postFinish(Lock& lock, error_code ec)
{
    lock.unlock();
    // Posting to the socket's executor makes the handler run later from the queue and not inside
    // the caller's start; `self` keeps the operation alive until then.
    asio::post(socket_.get_executor(), [self = shared_from_this(), ec] {
        Lock none;
        self->finish(none, ec);
    });
}

boost::optional<std::uint16_t> servicePort(const std::string& service)
{
    // At most five digits, so stoul cannot overflow; "8080" gives 8080, while "0" and "99999" give
    // none and are never looked up by name.
    if (!service.empty() && service.size() <= 5 && service.find_first_not_of("0123456789") == std::string::npos) {
        const unsigned long number = std::stoul(service);
        if (number >= 1 && number <= 65535)
            return static_cast<std::uint16_t>(number);
        return boost::none;
    }
    servent entry{};
    servent* found = nullptr;
    std::array<char, 1024> scratch{};
    // The reentrant getservbyname_r with protocol "tcp"; s_port comes in network byte order, hence
    // ntohs.
    if (!service.empty() && ::getservbyname_r(service.c_str(), "tcp", &entry, scratch.data(), scratch.size(), &found) == 0 &&
        found)
        return static_cast<std::uint16_t>(ntohs(static_cast<std::uint16_t>(found->s_port)));
    // These two are a fallback for when the services database has no entry.
    if (service == "http")
        return 80;
    if (service == "https")
        return 443;
    return boost::none;
}

std::ostream& operator<<(std::ostream& out, const HexDump& dump)
{
    static const char digits[] = "0123456789abcdef";
    for (std::size_t i = 0; i < dump.bytes.size(); ++i) {
        if (i)
            out.put(' ');
        // Each byte is split into its high and low nibble, e.g. 0x5a prints "5a"; a space goes
        // before every byte except the first.
        out.put(digits[dump.bytes[i] >> 4]).put(digits[dump.bytes[i] & 0xf]);
    }
    return out;
}

} // namespace orvane::http::detail::connect
