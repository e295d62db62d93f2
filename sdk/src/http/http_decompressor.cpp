// HttpDecompressor and its pipeline over Boost.Iostreams.

#include "http/http_decompressor.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/iostreams/categories.hpp>
#include <boost/iostreams/filter/gzip.hpp>
#include <boost/iostreams/filter/zlib.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <boost/make_shared.hpp>

#include <stdexcept>
#include <vector>

namespace orvane::http {

namespace detail {

namespace {

constexpr int windowBits = 15;
constexpr std::streamsize decoderBuffer = 4096;

enum class Coding { gzip, deflate, identity, unknown };

Coding codingOf(boost::string_view token)
{
    if (boost::algorithm::iequals(token, "gzip") || boost::algorithm::iequals(token, "x-gzip"))
        return Coding::gzip;
    if (boost::algorithm::iequals(token, "deflate"))
        return Coding::deflate;
    if (boost::algorithm::iequals(token, "identity"))
        return Coding::identity;
    return Coding::unknown;
}

} // namespace

// The end of the chain: the caller's stream.
class stream_sink {
public:
    using char_type = char;
    struct category : boost::iostreams::sink_tag, boost::iostreams::closable_tag, boost::iostreams::flushable_tag {};

    explicit stream_sink(boost::shared_ptr<OutputStream> output) : output_(std::move(output)) {}

    std::streamsize write(const char* data, std::streamsize n)
    {
        // A stream that reports 0 took everything (the SDK's sinks that do
        // not count).
        const size_t taken = output_->write(static_cast<size_t>(n), const_cast<char*>(data));
        return taken == 0 ? n : static_cast<std::streamsize>(taken);
    }

    bool flush()
    {
        try {
            output_->flush();
        } catch (...) {
            // A flush is a hint; the write or the close reports failures.
        }
        return true;
    }

    void close()
    {
        flush();
        output_->close();
    }

private:
    boost::shared_ptr<OutputStream> output_;
};

class PipelineStreamImpl : public OutputStream {
public:
    ~PipelineStreamImpl() override
    {
        try {
            finish();
        } catch (...) {
            // Nobody is left to tell; an explicit close() reports these.
        }
    }

    void pushGzip() { chain_.push(boost::iostreams::gzip_decompressor(windowBits, decoderBuffer)); }

    void pushDeflate()
    {
        boost::iostreams::zlib_params params;
        params.window_bits = windowBits;
        chain_.push(boost::iostreams::zlib_decompressor(params, decoderBuffer));
    }

    void pushSink(const boost::shared_ptr<OutputStream>& output)
    {
        chain_.push(stream_sink(output));
        // Decoder errors leave write() and flush() as gzip_error / zlib_error
        // instead of a silently bad stream.
        chain_.exceptions(std::ios::badbit);
    }

    size_t write(size_t size, char* data) override
    {
        if (!chain_.is_complete())
            throw std::logic_error("decoding pipeline without a destination");
        written_ += size;
        chain_.write(data, static_cast<std::streamsize>(size));
        return size;
    }

    // Ends every decoder and closes the caller's stream. A cut stream, a bad
    // CRC or trailer, or bytes after the end throw here.
    void close() override { finish(); }

    // Decoded bytes so far reach the caller's stream; the decoders go on.
    void flush() override
    {
        if (chain_.is_complete())
            chain_.flush();
    }

private:
    void finish()
    {
        if (closed_)
            return;
        closed_ = true;
        if (written_ == 0) {
            // No body (HEAD, 204, 304): nothing to check, only the caller's
            // stream to close.
            try {
                chain_.reset();
            } catch (const std::exception&) {
                // gzip reports a missing header even for no bytes at all.
            }
            return;
        }
        chain_.flush();
        chain_.reset();
    }

    boost::iostreams::filtering_ostream chain_;
    std::uint64_t written_ = 0;
    bool closed_ = false;
};

} // namespace detail

boost::shared_ptr<OutputStream> HttpDecompressor::create(boost::string_view contentEncoding,
                                                         const boost::shared_ptr<OutputStream>& output)
{
    std::vector<detail::Coding> codings;
    for (const auto token : boost::beast::http::token_list(contentEncoding)) {
        const auto coding = detail::codingOf(token);
        if (coding == detail::Coding::unknown)
            return nullptr;
        if (coding != detail::Coding::identity)
            codings.push_back(coding);
    }

    auto pipeline = boost::make_shared<detail::PipelineStreamImpl>();
    // The bytes as received meet the decoder of the last listed coding first.
    for (auto it = codings.rbegin(); it != codings.rend(); ++it) {
        if (*it == detail::Coding::gzip)
            pipeline->pushGzip();
        else
            pipeline->pushDeflate();
    }
    if (output)
        pipeline->pushSink(output);
    return pipeline;
}

} // namespace orvane::http
