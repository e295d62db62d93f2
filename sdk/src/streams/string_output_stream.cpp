// StringOutputStream.

#include "orvane/string_output_stream.h"

#include <boost/beast/http/error.hpp>
#include <boost/system/system_error.hpp>
#include <boost/throw_exception.hpp>

namespace orvane {

StringOutputStream::StringOutputStream(boost::shared_ptr<std::stringstream> stream, std::uint64_t limit)
    : stream_(std::move(stream)), limit_(limit)
{
}

StringOutputStream::StringOutputStream(boost::shared_ptr<std::string> text, std::uint64_t limit)
    : text_(std::move(text)), limit_(limit)
{
}

size_t StringOutputStream::write(size_t size, char* data)
{
    // With neither a stringstream nor a string, the bytes are dropped but reported as written.
    if (!stream_ && !text_)
        return size;
    // The remaining room is compared as a difference, so size + written_ cannot overflow; each
    // accepted write keeps written_ within limit_, so the subtraction does not wrap. A write that
    // would pass the limit throws body_limit and writes nothing.
    if (size > limit_ - written_)
        boost::throw_exception(boost::system::system_error(boost::beast::http::error::body_limit));
    if (text_)
        text_->append(data, size);
    else
        stream_->write(data, static_cast<std::streamsize>(size));
    written_ += size;
    return size;
}

void StringOutputStream::flush()
{
    if (stream_)
        stream_->flush();
}

} // namespace orvane
