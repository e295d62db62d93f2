#pragma once
// DownloadStream: reads one URL for a transfer. It owns the request options
// and at most one stream object at a time: a file for "file" URLs, a plain
// connection for "http", a TLS connection for "https" (scheme in any case).
// Its open splits the URL into the options, opens the stream object and
// follows redirects up to "max_redirects" (default 0):
//
//   auto stream = DownloadStream::make(io, nullptr);
//   stream->options().setOption(option::max_redirects, 5);
//   stream->asyncOpen("https://host/a", [](const error_code& ec) { ... });
//   stream->asyncReadSome(boost::asio::buffer(piece), onPiece);  // need_buffer, …, eof
//
// A Location is resolved against the URL it answers; only http and https
// locations are followed (others end the open with operation_not_supported).
// 303, and 301/302 after a POST, go on as GET without a body (HEAD stays
// HEAD). A status other than 200 at the end is the open's error, in the
// "orvane.http" category.

#include "http/http_base.h"

#include <boost/asio/io_context.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/variant.hpp>

#include <string>

namespace orvane::http {

namespace detail {
class FileStream;
class HttpStream;
class HttpSStream;
} // namespace detail

class DownloadStream : public boost::enable_shared_from_this<DownloadStream> {
public:
    using Stream = boost::variant<boost::shared_ptr<detail::FileStream>, boost::shared_ptr<detail::HttpStream>,
                                  boost::shared_ptr<detail::HttpSStream>>;
    using OpenHandler = std::function<void(const boost::system::error_code&)>;
    using RedirectHook = boost::function<bool(const std::string& from, const std::string& to)>;

    static boost::shared_ptr<DownloadStream> make(boost::asio::io_context& io, const void* tag);
    static boost::shared_ptr<DownloadStream> make(boost::asio::io_context& io, const RequestOptionTree& options,
                                                  const void* tag);
    ~DownloadStream();

    // The handler is called once, with the result of the whole open
    // (redirects included), never inside asyncOpen.
    void asyncOpen(const std::string& url, OpenHandler handler);
    // Forwards to the stream object; without one, not_connected is posted.
    void asyncReadSome(boost::asio::mutable_buffer buffer, detail::ReadHandler handler);
    void close(boost::system::error_code& ec);
    bool isOpen() const;
    const boost::beast::http::fields& headers() const;
    // Success for 200, else the status in the "orvane.http" category.
    boost::system::error_code statusAsErrorCode() const;

    // True when the response is a redirect to follow; `url` then holds the
    // new location (also when the hook refused it).
    bool needRedirect(std::string& url);
    void onRedirect(const RedirectHook& hook) { onRedirect_ = hook; }
    const RedirectHook& onRedirect() const { return onRedirect_; }

    // Makes the stream object that the options' scheme asks for; false (and
    // the old object kept) for another scheme.
    bool reset(const std::string& url);

    // The address of the current stream object; null before the first open.
    const void* tag() const;

    RequestOptions& options() { return options_; }
    const RequestOptions& options() const { return options_; }
    const Stream& stream() const { return stream_; }
    boost::asio::io_context& io() { return io_; }

protected:
    DownloadStream(boost::asio::io_context& io, const RequestOptionTree& options, const void* tag);

private:
    boost::asio::io_context& io_;
    Stream stream_;
    RequestOptions options_;
    RedirectHook onRedirect_;
    const void* tag_;
};

} // namespace orvane::http
