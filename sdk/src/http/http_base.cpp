// HttpBase, the connect dispatch and DirectConnect (resolve, try the
// endpoints in order, no Nagle).

#include "http/http_base.h"

#include "http/proxy_connect.h"

#include "orvane/base64.h"
#include "orvane/http/http_log.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/post.hpp>
#include <boost/weak_ptr.hpp>

#include <memory>

namespace orvane::http::detail {

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

// The read buffer is built with maxHeaderBytes (16384) as its limit, so a read that would grow it
// past that fails instead of growing.
HttpBase::HttpBase(RequestOptionTree options, const void* tag) : options_(std::move(options)), tag_(tag), buffer(maxHeaderBytes)
{
}

HttpBase::~HttpBase() = default;

const boost::beast::http::fields& HttpBase::headers() const
{
    // A function-local static outlives every call, so a reference to an empty field set can be
    // returned when no parsed header exists.
    static const boost::beast::http::fields none;
    Lock lock(mutex);
    // Only a completely parsed header is exposed; while the parser is still inside the header,
    // callers see the empty set.
    if (parser && parser->is_header_done())
        return parser->get().base();
    return none;
}

unsigned HttpBase::status() const
{
    Lock lock(mutex);
    if (parser && parser->is_header_done())
        return parser->get().result_int();
    return 501;
}

// The Lock parameter shows the caller already holds the connection mutex. Setting closed matters
// when the resolve has already completed and its step is queued: cancel no longer reaches it, but
// resolved() sees closed and ends with operation_aborted instead of connecting.
void HttpBase::stopConnecting(Lock&)
{
    closed = true;
    if (resolver)
        resolver->cancel();
}

const void* logTag(const HttpBase* connection)
{
    if (!connection)
        return nullptr;
    // A connection without a tag is logged under its own address, so records of one connection
    // still share a tag.
    return connection->tag() ? connection->tag() : connection;
}

// The weak pointer is pinned before its mutex is taken, so the mutex cannot be destroyed while the
// lock holds it.
boost::shared_ptr<HttpBase> resumeWith(const boost::weak_ptr<HttpBase>& connection, Lock& lock, error_code& ec)
{
    auto owner = connection.lock();
    if (!owner) {
        // An error already set (for example operation_aborted from a cancel) is kept;
        // bad_descriptor only replaces success. On this path `lock` stays unowned.
        if (!ec)
            ec = asio::error::bad_descriptor;
        return owner;
    }
    // Move-assigning a fresh Lock takes the mutex into the caller's lock, which then releases it
    // when it is unlocked or goes out of scope.
    lock = Lock(owner->mutex);
    return owner;
}

std::string codeText(const error_code& ec)
{
    // For example, a code of value 111 in the category named "system" gives "system:111".
    return std::string(ec.category().name()) + ":" + std::to_string(ec.value());
}

namespace authorization {
// For example, user "a" and password "b" give plain "a:b", which encodes to "YTpi", so the token
// is "Basic YTpi".
std::string createBasicToken(const std::string& user, const std::string& password)
{
    const std::string plain = user + ":" + password;
    return "Basic " + orvane::utils::base64_encode(reinterpret_cast<const unsigned char*>(plain.data()),
                                                   static_cast<unsigned>(plain.size()));
}
} // namespace authorization

namespace {

// Resolves `host` and `service`, connects `socket` to the first endpoint
// that accepts and sets TCP_NODELAY. Holds the connection weakly: a step
// after the connection has gone finishes without touching it.
class DirectConnect : public std::enable_shared_from_this<DirectConnect> {
public:
    // The owner is kept only as a weak pointer. `transport` is held so the object behind the
    // `socket` reference lives as long as this connect does.
    DirectConnect(boost::shared_ptr<HttpBase> owner, tcp::socket& socket, std::shared_ptr<void> transport,
                  std::string host, std::string service, OpenHandler handler)
        : owner_(owner), socket_(socket), transport_(std::move(transport)), host_(std::move(host)), service_(std::move(service)),
          handler_(std::move(handler)), log_(log::channel, "DirectConnect", logTag(owner.get()))
    {
        log_.write(severity::trace, "starting coro");
    }

    // Must run on an object owned by a std::shared_ptr, because shared_from_this() is called. The
    // resolver is touched under the caller's lock, and the lock is released only after the resolve
    // has been started. address_configured limits the results to address families that the host
    // has configured.
    void start(Lock& lock, HttpBase& owner)
    {
        log_.write(severity::trace, "starting async_resolve, host = ", host_, ", service = ", service_);
        owner.resolver->async_resolve(host_, service_, tcp::resolver::address_configured,
                                      [self = shared_from_this()](error_code ec, tcp::resolver::results_type results) {
                                          // The captured `self` keeps this object alive until the
                                          // resolve completes.
                                          self->resolved(ec, std::move(results));
                                      });
        lock.unlock();
    }

private:
    boost::shared_ptr<HttpBase> resume(Lock& lock, error_code& ec) { return resumeWith(owner_, lock, ec); }

    // The owner is dereferenced only when ec is clear; resumeWith sets ec whenever the owner has
    // gone, so `owner->closed` never reads a null pointer.
    void resolved(error_code ec, tcp::resolver::results_type results)
    {
        Lock lock;
        auto owner = resume(lock, ec);
        if (!ec && owner->closed)
            ec = asio::error::operation_aborted;
        if (ec)
            return finish(lock, ec);
        // The results are kept in the object so the range stays alive while async_connect tries
        // each endpoint in order.
        endpoints_ = std::move(results);
        log_.write(severity::trace, "starting async_connect, on ", endpoints_.size(), " endpoints");
        // The connection mutex is still held while the connect is started; `lock` releases it when
        // this step returns.
        asio::async_connect(socket_, endpoints_, [self = shared_from_this()](error_code ec, const tcp::endpoint&) {
            self->connected(ec);
        });
    }

    // The socket is touched only when ec is clear, which also means the owner is still alive.
    // Disabling Nagle sends small request writes at once, and a failure to set the option is
    // reported through ec.
    void connected(error_code ec)
    {
        Lock lock;
        auto owner = resume(lock, ec);
        if (!ec) {
            if (!socket_.is_open())
                ec = asio::error::bad_descriptor;
            else
                socket_.set_option(tcp::no_delay(true), ec);
        }
        finish(lock, ec);
    }

    // The lock is released first, when it is held, so the handler can start the next operation on
    // the connection without deadlocking. The handler runs in place here because this already is a
    // completion step.
    void finish(Lock& lock, error_code ec)
    {
        if (ec)
            log_.write(severity::warning, "coro finished with ec = ", codeText(ec), ", ", ec.message(), ", host = ", host_,
                       ", service = ", service_);
        if (lock.owns_lock())
            lock.unlock();
        handler_(ec);
    }

    boost::weak_ptr<HttpBase> owner_;
    tcp::socket& socket_;
    // Only holds the transport alive; it is never read.
    std::shared_ptr<void> transport_;
    std::string host_;
    std::string service_;
    tcp::resolver::results_type endpoints_;
    OpenHandler handler_;
    logger_t<false> log_;
};

} // namespace

void postCode(const asio::any_io_executor& executor, OpenHandler handler, error_code ec)
{
    // Posting keeps the handler from running inside a caller that still holds the connection
    // mutex.
    asio::post(executor, [handler = std::move(handler), ec] { handler(ec); });
}

void directConnect(Lock& lock, HttpBase& connection, const boost::shared_ptr<HttpBase>& owner, tcp::socket& socket,
                   std::shared_ptr<void> transport, std::string host, std::string service, OpenHandler handler)
{
    // make_shared is required: start() calls shared_from_this().
    std::make_shared<DirectConnect>(owner, socket, std::move(transport), std::move(host), std::move(service),
                                    std::move(handler))
        ->start(lock, connection);
}

void HttpBase::asyncConnect(Lock& lock, bool tls, tcp::socket& socket, std::shared_ptr<void> transport,
                            const std::string& host, const std::string& service, OpenHandler handler)
{
    // The resolver doubles as the mark of a started connect. It is emplaced before any other
    // check, so even a connect that fails at once leaves later calls ending with in_progress.
    if (resolver)
        return postCode(socket.get_executor(), std::move(handler), asio::error::in_progress);
    resolver.emplace(socket.get_executor());
    // Reset for each connect; only the plain request through an HTTP proxy clears it below.
    transparent = true;
    auto owner = trackingPtr();
    if (!owner)
        return postCode(socket.get_executor(), std::move(handler), asio::error::bad_descriptor);

    // A missing proxy option counts as false.
    if (!options_.get_optional<bool>(option::proxy).value_or(false))
        return directConnect(lock, *this, owner, socket, std::move(transport), host, service, std::move(handler));

    // Unset options default to proxy "localhost", service "http", and empty credentials.
    connect::ProxyTarget target{{options_.get<std::string>(option::proxy_address, "localhost"),
                                 options_.get<std::string>(option::proxy_port, "http"),
                                 options_.get<std::string>(option::proxy_user, ""),
                                 options_.get<std::string>(option::proxy_password, "")},
                                host,
                                service};
    // A missing type counts as 0; types 0 and 1 are both handled as an HTTP proxy.
    const int type = options_.get_optional<int>(option::proxy_type).value_or(0);
    if (type == 0 || type == 1) {
        // TLS always tunnels, so a proxy never sees what TLS protects; a
        // plain request goes to the proxy itself with the whole URL.
        if (tls)
            return connect::startTunnel(lock, *this, owner, socket, std::move(transport), std::move(target),
                                        std::move(handler));
        // The socket connects to the proxy itself rather than to the target. Clearing
        // `transparent` marks that the request must be sent to the proxy in its proxy form.
        transparent = false;
        return directConnect(lock, *this, owner, socket, std::move(transport), target.proxy.address,
                             target.proxy.port, std::move(handler));
    }
    if (type == 2)
        return connect::startSocks4(lock, *this, owner, socket, std::move(transport), std::move(target),
                                    std::move(handler));
    if (type == 3)
        return connect::startSocks5(lock, *this, owner, socket, std::move(transport), std::move(target),
                                    std::move(handler));
    // Any type other than 0 to 3 ends here.
    postCode(socket.get_executor(), std::move(handler), asio::error::operation_not_supported);
}

} // namespace orvane::http::detail
