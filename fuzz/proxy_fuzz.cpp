// Answers of proxies: an in-process peer on 127.0.0.1 answers a CONNECT
// tunnel, SOCKS4 or SOCKS5 exchange with the input's bytes and closes; the
// open must end once, whatever it got.
//   first byte % 3: 0 tunnel (TLS), 1 SOCKS4, 2 SOCKS5; the rest: the proxy's bytes
#include "http/http_stream.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

namespace asio = boost::asio;
using boost::system::error_code;
using tcp = asio::ip::tcp;

namespace {

template <typename Connection>
void openThrough(asio::io_context& io, tcp::acceptor& acceptor, int type)
{
    const int port = acceptor.local_endpoint().port();
    orvane::http::RequestOptionTree options;
    options.put(orvane::http::option::proxy, true);
    options.put(orvane::http::option::proxy_type, type);
    options.put(orvane::http::option::proxy_address, std::string("127.0.0.1"));
    options.put(orvane::http::option::proxy_port, std::to_string(port));
    options.put(orvane::http::option::proxy_user, std::string("user"));
    options.put(orvane::http::option::proxy_password, std::string("password"));
    auto connection = Connection::make(io, options, nullptr);
    int calls = 0;
    connection->asyncOpen("127.0.0.1", "443", "/", [&](error_code) {
        ++calls;
        // Its socket closes: the peer's read ends, and with it the run.
        connection.reset();
        acceptor.close();
    });
    io.run();
    if (calls != 1)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    tcp::socket peer(io);
    const std::string answer(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string drained(4096, '\0');
    acceptor.async_accept(peer, [&](error_code ec) {
        if (ec)
            return;
        asio::async_write(peer, asio::buffer(answer), [&](error_code ec, std::size_t) {
            // The client may have gone already.
            peer.shutdown(tcp::socket::shutdown_send, ec);
            // What the client still writes is read and dropped, until it goes.
            asio::async_read(peer, asio::buffer(drained), [](error_code, std::size_t) {});
        });
    });
    switch (data[0] % 3) {
    case 0:
        openThrough<orvane::http::detail::HttpSStream>(io, acceptor, 1);
        break;
    case 1:
        openThrough<orvane::http::detail::HttpStream>(io, acceptor, 2);
        break;
    default:
        openThrough<orvane::http::detail::HttpStream>(io, acceptor, 3);
    }
    return 0;
}
