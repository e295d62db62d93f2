/*
 * Starts the held-answer Python peer and drives it through control requests, and collects
 * responses delivered to request callbacks. HeldServer owns a LoopbackDaemon that runs the script
 * with a port. Each of state, waitForArrivals and release sends one plain HTTP/1.1 GET to a /ctl/
 * path. The JSON body of the answer is unpacked into a State. Responses appends each delivery
 * under a mutex and wakes waiters through a condition variable, so tests can block on the n-th
 * delivery from any thread.
 */
#include "requests_harness.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <nlohmann/json.hpp>

namespace framory::test {

HeldServer::HeldServer()
    : daemon_([](int port) {
          // The daemon turns its port into the command line, and the port becomes the script's
          // only argument.
          return std::vector<std::string>{"python3", FRAMORY_TEST_SOURCE_DIR "/peers/held_server.py",
                                          std::to_string(port)};
      })
{
}

std::string HeldServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

HeldServer::State HeldServer::state() const
{
    return control("/ctl/state");
}

HeldServer::State HeldServer::waitForArrivals(std::size_t count) const
{
    return control("/ctl/wait/" + std::to_string(count));
}

void HeldServer::release(const std::string& path) const
{
    control("/ctl/release" + path);
}

HeldServer::State HeldServer::control(const std::string& path) const
{
    namespace asio = boost::asio;
    // Each control call uses its own io_context and socket, so concurrent calls share no
    // connection state.
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port())});
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    asio::write(socket, asio::buffer(request));
    std::string answer;
    boost::system::error_code ec;
    // A read with no completion condition stops only on an error, usually end of stream, so ec is
    // taken just to avoid a throw. The answer is whole only once the peer closes.
    asio::read(socket, asio::dynamic_buffer(answer), ec);
    // The body starts after the blank line that ends the headers; the +4 skips "\r\n\r\n".
    const nlohmann::json json = nlohmann::json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
    return {json["arrived"].get<std::vector<std::string>>(), json["open"].get<int>(), json["peak"].get<int>()};
}

boost::function<void(orvane::http::HttpSimpleResponse&&)> Responses::callback()
{
    // Capturing shared_from_this keeps the collector alive while any copy of the callback exists.
    // The collector must already be owned by a shared_ptr, or shared_from_this throws
    // std::bad_weak_ptr.
    return [self = shared_from_this()](orvane::http::HttpSimpleResponse&& response) { self->add(std::move(response)); };
}

boost::function<void(const orvane::http::HttpSimpleResponse&)> Responses::poolCallback()
{
    return [self = shared_from_this()](const orvane::http::HttpSimpleResponse& response) { self->add(response); };
}

void Responses::add(orvane::http::HttpSimpleResponse response)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The id of the calling thread is stored, so tests can tell synchronous delivery from
        // asynchronous delivery.
        deliveries_.push_back({std::move(response), std::this_thread::get_id()});
    }
    added_.notify_all();
}

std::optional<Responses::Delivery> Responses::waitFor(std::size_t index)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate guards against spurious wakeups. Index 0 waits for the first delivery, and the
    // call gives nullopt after responseDeadline.
    if (!added_.wait_for(lock, responseDeadline, [&] { return deliveries_.size() > index; }))
        return std::nullopt;
    // A copy is returned, so the caller keeps it after the lock is released and while the vector
    // grows.
    return deliveries_[index];
}

std::size_t Responses::count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return deliveries_.size();
}

} // namespace framory::test
