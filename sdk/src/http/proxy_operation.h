#pragma once
// What the proxy connects share: the connect to the proxy, exact reads and
// whole writes as steps that resume under the connection mutex, the finish,
// the target port taken from the service without a name look-up, and hex
// dumps of the bytes exchanged for trace records.

#include "http/proxy_connect.h"
#include "orvane/logger.h"

#include <boost/asio/buffer.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::http::detail::connect {

using Bytes = std::vector<std::uint8_t>;

class ProxyOperation : public std::enable_shared_from_this<ProxyOperation> {
public:
    virtual ~ProxyOperation();

protected:
    // One step of the operation: runs with the connection's mutex in `lock`
    // and releases it before it returns.
    using Step = std::function<void(Lock& lock, HttpBase& connection)>;

    // `cutReply`: the code of a proxy that hangs up before its reply is
    // whole (its protocol's general failure): an end of file there must
    // never reach the open, where it would read as the end of a body.
    ProxyOperation(const char* className, const boost::shared_ptr<HttpBase>& owner, boost::asio::ip::tcp::socket& socket,
                   std::shared_ptr<void> transport, ProxyTarget target, OpenHandler handler,
                   boost::system::error_code cutReply);

    void connectToProxy(Lock& lock, HttpBase& connection, Step next);
    void write(Lock& lock, boost::asio::const_buffer bytes, Step next);
    // Reads exactly the buffer's size; a close before that ends with
    // `cutReply`.
    void read(Lock& lock, boost::asio::mutable_buffer bytes, Step next);

    // The completion of a wait: `next` with the connection when it ended
    // well and the connection is still there; otherwise the finish.
    template <typename... Results>
    auto then(Step next)
    {
        return [self = shared_from_this(), next = std::move(next)](boost::system::error_code ec, const Results&...) {
            self->resume(ec, next);
        };
    }
    void resume(boost::system::error_code ec, const Step& next);

    // Releases the lock, writes the finishing warning for a failure (unless
    // `finishingRecord` is off), then calls the handler.
    void finish(Lock& lock, boost::system::error_code ec);
    // The same from the queue: a failure found before anything started.
    void postFinish(Lock& lock, boost::system::error_code ec);

    boost::asio::ip::tcp::socket& socket_;
    ProxyTarget target_;
    logger_t<false> log_;
    bool finishingRecord_ = true;

private:
    boost::weak_ptr<HttpBase> owner_;
    std::shared_ptr<void> transport_;
    OpenHandler handler_;
    boost::system::error_code cutReply_;
};

// The port of a service: a decimal number (1 to 65535), else the services
// database, else 80 for "http" and 443 for "https"; none otherwise.
boost::optional<std::uint16_t> servicePort(const std::string& service);

// "05 01 00": two lower-case hex digits a byte, streamed only when a record
// is written.
struct HexDump {
    const Bytes& bytes;
};
std::ostream& operator<<(std::ostream& out, const HexDump& dump);

} // namespace orvane::http::detail::connect
