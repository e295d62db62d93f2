#pragma once
// StringOutputStream: the in-memory body sink of page downloads and request
// performers. It holds at most `limit` bytes (64 MiB by default), so an
// endless body or a compression bomb cannot exhaust memory: a write beyond
// the limit takes nothing and throws boost::system::system_error with
// boost::beast::http::error::body_limit, which ends the transfer with that
// code.

#include "orvane/output_stream.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace orvane {

class StringOutputStream : public OutputStream {
public:
    static constexpr std::uint64_t defaultLimit = 64ull * 1024 * 1024;

    // Without a stream every write is accepted and dropped.
    explicit StringOutputStream(boost::shared_ptr<std::stringstream> stream, std::uint64_t limit = defaultLimit);
    // Appends to the string itself, which the owner can then move out
    // instead of copying the body out of a stream.
    explicit StringOutputStream(boost::shared_ptr<std::string> text, std::uint64_t limit = defaultLimit);

    // Returns `size`.
    size_t write(size_t size, char* data) override;
    void close() override {}
    void flush() override;

private:
    boost::shared_ptr<std::stringstream> stream_;
    boost::shared_ptr<std::string> text_;
    std::uint64_t limit_;
    std::uint64_t written_ = 0;
};

} // namespace orvane
