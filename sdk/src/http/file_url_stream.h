#pragma once
// detail::FileStream: the stream of a "file" URL, read with the same calls
// and the same codes as an HTTP connection's body (need_buffer for a full
// buffer, eof at the end), every result posted to the io_context.

#include "http/http_base.h"

#include <boost/asio/io_context.hpp>

#include <fstream>
#include <string>

namespace orvane::http::detail {

class FileStream {
public:
    explicit FileStream(boost::asio::io_context& io);

    // ENOENT (generic) when the file cannot be opened or one is open already.
    void open(std::string&& path, boost::system::error_code& ec);
    void asyncOpen(std::string&& path, OpenHandler handler);
    // not_connected when no file is open.
    void asyncReadSome(boost::asio::mutable_buffer buffer, ReadHandler handler);
    void asyncClose(OpenHandler handler);
    // Closes the file and clears the stream's state.
    void close();
    bool isOpen() const { return file_.is_open(); }

private:
    boost::asio::io_context& io_;
    std::ifstream file_;
};

} // namespace orvane::http::detail
