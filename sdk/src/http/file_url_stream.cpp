// detail::FileStream.

#include "http/file_url_stream.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>

namespace orvane::http::detail {

namespace asio = boost::asio;
using boost::system::error_code;

FileStream::FileStream(asio::io_context& io) : io_(io) {}

void FileStream::open(std::string&& path, error_code& ec)
{
    // The stream state is cleared first, so the check below reflects only this call. When a file
    // is already open, failbit is set instead: the call reports an error and later reads get
    // not_connected.
    file_.clear();
    if (file_.is_open())
        file_.setstate(std::ios::failbit);
    else
        file_.open(path, std::ios::in | std::ios::binary);
    // Every failure maps to no_such_file_or_directory, whatever its cause.
    ec = file_.fail() || file_.bad() ? boost::system::errc::make_error_code(boost::system::errc::no_such_file_or_directory)
                                     : error_code();
}

void FileStream::asyncOpen(std::string&& path, OpenHandler handler)
{
    error_code ec;
    open(std::move(path), ec);
    // The result is posted and never delivered inside asyncOpen.
    postCode(io_.get_executor(), std::move(handler), ec);
}

void FileStream::asyncReadSome(asio::mutable_buffer buffer, ReadHandler handler)
{
    error_code ec;
    std::size_t count = 0;
    if (file_.fail() || file_.bad() || !file_.is_open()) {
        ec = asio::error::not_connected;
    } else {
        file_.read(static_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        count = static_cast<std::size_t>(file_.gcount());
        // A short read means the end of the file. A 100-byte file read with a 64-byte buffer gives
        // 64 with need_buffer, then 36 with eof. The short read sets failbit, so a further read
        // gets not_connected.
        ec = count < buffer.size() ? error_code(asio::error::eof)
                                   : error_code(boost::beast::http::error::need_buffer);
    }
    asio::post(io_, [handler = std::move(handler), ec, count] { handler(ec, count); });
}

void FileStream::asyncClose(OpenHandler handler)
{
    close();
    postCode(io_.get_executor(), std::move(handler), {});
}

void FileStream::close()
{
    if (file_.is_open())
        file_.close();
    // Clearing the state lets open() be used again afterwards.
    file_.clear();
}

} // namespace orvane::http::detail
