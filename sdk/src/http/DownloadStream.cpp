// DownloadStream, its open with the redirect loop, and the visitors over its
// stream object.

#include "http/DownloadStream.h"

#include "http/file_url_stream.h"
#include "http/http_stream.h"
#include "http/url_parts.h"
#include "orvane/http/http_error.h"
#include "orvane/http/http_utils.h"
#include "orvane/log2.h"
#include "orvane/make_shared_helper.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/core/demangle.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <boost/throw_exception.hpp>

#include <stdexcept>
#include <type_traits>
#include <typeinfo>

namespace orvane::http {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using boost::system::error_code;

namespace {

// The log channel for this file's warnings.
constexpr char streamChannel[] = "http.download.stream";

// True when the visited pointer is the file stream; it picks the asyncOpen signature at compile
// time.
template <typename Pointer>
constexpr bool isFile = std::is_same_v<std::decay_t<Pointer>, boost::shared_ptr<detail::FileStream>>;

// This error stands for a missing stream or a missing owner.
error_code ownerDead()
{
    return boost::system::errc::make_error_code(boost::system::errc::owner_dead);
}

} // namespace

namespace visitors {

// An empty connection counts as 200 OK. Asking a file stream for a status throws logic_error, so
// callers must rule out that alternative first.
struct HttpStatus : boost::static_visitor<bhttp::status> {
    template <typename Connection>
    bhttp::status operator()(const boost::shared_ptr<Connection>& connection) const
    {
        return connection ? bhttp::int_to_status(connection->status()) : bhttp::status::ok;
    }
    bhttp::status operator()(const boost::shared_ptr<detail::FileStream>&) const
    {
        boost::throw_exception(std::logic_error(
            orvane::aux::format("unexpected type %1%", boost::core::demangle(typeid(detail::FileStream).name()))));
    }
};

// Only 200 is success. Any other status, including other 2xx and 3xx codes, becomes an error in
// the HTTP category with the status as its value; for example, 404 gives error 404.
struct StatusAsErrorCode : boost::static_visitor<error_code> {
    template <typename Connection>
    error_code operator()(const boost::shared_ptr<Connection>& connection) const
    {
        if (!connection)
            return ownerDead();
        const unsigned status = connection->status();
        return status == 200 ? error_code() : error_code(static_cast<int>(status), get_http_error_category());
    }
    error_code operator()(const boost::shared_ptr<detail::FileStream>&) const
    {
        boost::throw_exception(std::logic_error(BOOST_CURRENT_FUNCTION));
    }
};

// The function-local statics let a reference outlive the call when there are no headers; file
// streams never have headers.
struct Headers : boost::static_visitor<const bhttp::fields&> {
    template <typename Connection>
    const bhttp::fields& operator()(const boost::shared_ptr<Connection>& connection) const
    {
        static const bhttp::fields none;
        return connection ? connection->headers() : none;
    }
    const bhttp::fields& operator()(const boost::shared_ptr<detail::FileStream>&) const
    {
        static const bhttp::fields none;
        return none;
    }
};

// Closing a file stream never reports an error.
struct Close : boost::static_visitor<error_code> {
    template <typename Connection>
    error_code operator()(const boost::shared_ptr<Connection>& connection) const
    {
        if (!connection)
            return ownerDead();
        error_code ec;
        connection->close(ec);
        return ec;
    }
    error_code operator()(const boost::shared_ptr<detail::FileStream>& file) const
    {
        if (file)
            file->close();
        return {};
    }
};

struct IsOpen : boost::static_visitor<bool> {
    template <typename Stream>
    bool operator()(const boost::shared_ptr<Stream>& stream) const
    {
        // An empty pointer counts as closed.
        return stream && stream->isOpen();
    }
};

// Yields the address of the current stream object, so tag() changes whenever reset() replaces the
// stream.
struct Address : boost::static_visitor<const void*> {
    template <typename Stream>
    const void* operator()(const boost::shared_ptr<Stream>& stream) const
    {
        return stream.get();
    }
};

} // namespace visitors

namespace {

// One open, redirects included. Holds the download stream weakly: when it
// goes, the next step ends the open with owner_dead.
class OpenCoro : public std::enable_shared_from_this<OpenCoro> {
public:
    // Every later step runs on this object through callbacks made by bound().
    OpenCoro(boost::weak_ptr<DownloadStream> owner, std::string url, DownloadStream::OpenHandler handler)
        : owner_(std::move(owner)), url_(std::move(url)), handler_(std::move(handler))
    {
    }

    // The single entry point for each stage. The first call starts the open, and later calls
    // arrive from asyncOpen or asyncClose completions. Any error ends the open at once. In the
    // opening position the result is checked; otherwise, after the start or a close, the open
    // begins again with the current url_.
    void step(error_code ec)
    {
        if (ec)
            return finish(ec);
        auto owner = owner_.lock();
        if (!owner)
            return finish(ownerDead());
        if (position_ == Position::opening)
            return opened(*owner);
        begin(*owner);
    }

private:
    enum class Position { start, opening, closing, finished };

    detail::OpenHandler bound()
    {
        // The capture keeps the coroutine alive while an operation is pending, so OpenCoro must be
        // owned by a shared_ptr.
        return [self = shared_from_this()](error_code ec) { self->step(ec); };
    }

    void begin(DownloadStream& owner)
    {
        try {
            // A malformed URL throws invalid_argument, which ends the open with
            // errc::invalid_argument.
            owner.options().splitUrl(url_);
        } catch (const std::invalid_argument&) {
            return postFinal(owner, boost::system::errc::make_error_code(boost::system::errc::invalid_argument));
        }
        // reset() returns false for any scheme other than file, http or https.
        if (!owner.reset(url_))
            return postFinal(owner, asio::error::operation_not_supported);
        const RequestOptions& options = owner.options();
        std::string host = options.getOption<std::string>(option::host, "");
        std::string service = options.getOption(option::service);
        std::string target = options.getOption(option::target);
        // Set before starting, so the completion is routed to opened().
        position_ = Position::opening;
        boost::apply_visitor(
            [&](const auto& stream) {
                // A file stream gets only the decoded path, while an HTTP stream gets host,
                // service and target.
                if constexpr (isFile<decltype(stream)>)
                    // The path of a file URL is percent-encoded in the URL.
                    stream->asyncOpen(UrlDecode(target), bound());
                else
                    stream->asyncOpen(std::move(host), std::move(service), std::move(target), bound());
            },
            owner.stream());
    }

    void opened(DownloadStream& owner)
    {
        // The first alternative of the variant finishes with success and skips the status check.
        if (owner.stream().which() == 0)
            return finish({});
        const bhttp::status status = boost::apply_visitor(visitors::HttpStatus(), owner.stream());
        if (owner.needRedirect(url_)) {
            // The count grows on every 3xx that has a Location, even once the limit is reached.
            // With max_redirects 2, two redirects are followed, and a third 3xx ends the open with
            // its status as the error. The default of 0 follows none.
            const unsigned long taken = redirects_++;
            if (taken < owner.options().getOption<unsigned long>(option::max_redirects, 0))
                return follow(owner, status);
        }
        // 200 gives success, and any other status gives an HTTP error code.
        finish(owner.statusAsErrorCode());
    }

    void follow(DownloadStream& owner, bhttp::status status)
    {
        // A server never makes the client read a local file.
        const auto parts = parseUrl(url_);
        // url_ already holds the new location, so this check applies to the redirect target; a
        // file URL or an unparsable one ends the open.
        if (!parts || !(boost::iequals(parts->scheme, "http") || boost::iequals(parts->scheme, "https")))
            return finish(asio::error::operation_not_supported);
        RequestOptions& options = owner.options();
        const auto method = options.getOption<bhttp::verb>(option::method, bhttp::verb::get);
        const bool post = method == bhttp::verb::post;
        // A 303 turns any method other than HEAD into GET, and a 301 or 302 turns POST into GET;
        // in both cases the body is dropped. Other redirects keep the method and body.
        if ((status == bhttp::status::see_other && method != bhttp::verb::head) ||
            (post && (status == bhttp::status::moved_permanently || status == bhttp::status::found))) {
            options.setOption(option::method, bhttp::verb::get);
            options.removeOption(option::content);
        }
        // The stream is closed first. Its completion reaches step() in the closing position, which
        // begins again with the new url_.
        position_ = Position::closing;
        boost::apply_visitor([&](const auto& stream) { stream->asyncClose(bound()); }, owner.stream());
    }

    // The code goes through the queue, never into the caller of asyncOpen.
    void postFinal(DownloadStream& owner, error_code ec)
    {
        position_ = Position::finished;
        // The capture keeps the coroutine alive until the posted handler runs.
        asio::post(owner.io(), [self = shared_from_this(), ec] { self->finish(ec); });
    }

    void finish(error_code ec)
    {
        position_ = Position::finished;
        if (!handler_)
            return;
        // The handler is moved out and cleared before it is called, so it runs at most once even
        // if finish() is entered again.
        auto handler = std::move(handler_);
        handler_ = nullptr;
        handler(ec);
    }

    Position position_ = Position::start;
    boost::weak_ptr<DownloadStream> owner_;
    unsigned long redirects_ = 0;
    std::string url_;
    DownloadStream::OpenHandler handler_;
};

} // namespace

boost::shared_ptr<DownloadStream> DownloadStream::make(asio::io_context& io, const void* tag)
{
    return make(io, RequestOptionTree(), tag);
}

boost::shared_ptr<DownloadStream> DownloadStream::make(asio::io_context& io, const RequestOptionTree& options,
                                                       const void* tag)
{
    return boost::make_shared<MakeSharedHelper<DownloadStream>>(io, options, tag);
}

// The stream starts as an empty file-stream pointer, so isOpen() is false and reads report
// not_connected until an open succeeds.
DownloadStream::DownloadStream(asio::io_context& io, const RequestOptionTree& options, const void* tag)
    : io_(io), stream_(boost::shared_ptr<detail::FileStream>()), options_(options), tag_(tag)
{
}

DownloadStream::~DownloadStream() = default;

void DownloadStream::asyncOpen(const std::string& url, OpenHandler handler)
{
    // The coroutine is owned only by its pending callbacks. Its first step runs synchronously on
    // the caller's thread.
    std::make_shared<OpenCoro>(weak_from_this(), url, std::move(handler))->step({});
}

void DownloadStream::asyncReadSome(asio::mutable_buffer buffer, detail::ReadHandler handler)
{
    boost::apply_visitor(
        [&](const auto& stream) {
            if (stream)
                return stream->asyncReadSome(buffer, std::move(handler));
            // With no stream, the error is posted instead of being called directly, so the handler
            // never runs inside the caller.
            asio::post(io_, [handler = std::move(handler)] { handler(asio::error::not_connected, 0); });
        },
        stream_);
}

void DownloadStream::close(error_code& ec)
{
    ec = boost::apply_visitor(visitors::Close(), stream_);
}

bool DownloadStream::isOpen() const
{
    return boost::apply_visitor(visitors::IsOpen(), stream_);
}

const bhttp::fields& DownloadStream::headers() const
{
    return boost::apply_visitor(visitors::Headers(), stream_);
}

error_code DownloadStream::statusAsErrorCode() const
{
    return boost::apply_visitor(visitors::StatusAsErrorCode(), stream_);
}

const void* DownloadStream::tag() const
{
    return boost::apply_visitor(visitors::Address(), stream_);
}

bool DownloadStream::needRedirect(std::string& url)
{
    // This throws for a file stream; opened() returns before reaching it for that alternative.
    const unsigned status = static_cast<unsigned>(boost::apply_visitor(visitors::HttpStatus(), stream_));
    if (status < 300 || status > 399)
        return false;
    const bhttp::fields& fields = headers();
    const auto location = fields.find(bhttp::field::location);
    if (location == fields.end()) {
        Log2::write(severity::warning, streamChannel,
                    boost::format("redirect to nowhere from %1%") %
                        options_.getOption<std::string>(option::original_url, "(undefined)"));
        return false;
    }
    const std::string from = url;
    const std::string given(location->value());
    // A Location that cannot be resolved against the current URL is used as given. url is
    // rewritten before onRedirect_ is asked, so it changes even when the redirect is refused.
    url = resolveUrl(from, given).value_or(given);
    return onRedirect_ ? onRedirect_(from, url) : true;
}

bool DownloadStream::reset(const std::string& url)
{
    // A stream that is still open is closed first; a close error is logged and does not stop the
    // reset.
    if (isOpen()) {
        Log2::write(severity::warning, streamChannel,
                    boost::format("expected closed stream, original = %1%, new = %2%") %
                        options_.getOption<std::string>(option::original_url, "(undefined)") % url);
        error_code ec;
        close(ec);
        if (ec)
            Log2::write(severity::warning, streamChannel, boost::format("close error, ec = %1%") % ec);
    }
    const std::string scheme = options_.getOption<std::string>(option::scheme, "");
    // The scheme is compared without regard to case. For any other scheme the old stream stays in
    // place and the result is false.
    if (boost::iequals(scheme, "file"))
        stream_ = boost::make_shared<detail::FileStream>(io_);
    else if (boost::iequals(scheme, "http"))
        stream_ = detail::HttpStream::make(io_, options_.tree(), tag_);
    else if (boost::iequals(scheme, "https"))
        stream_ = detail::HttpSStream::make(io_, options_.tree(), tag_);
    else
        return false;
    return true;
}

} // namespace orvane::http
