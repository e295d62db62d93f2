// HttpDecompressor: the decoding layers over zlib and the pipeline that
// chains them.

#include "http/http_decompressor.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/make_shared.hpp>

#include <zlib.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::http {

namespace detail {

namespace {

constexpr int windowBits = 15;
// zlib reads a gzip member (and only that) with 16 added to the window bits.
constexpr int kGzipFormat = 16;
constexpr std::size_t decoderBuffer = 4096;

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

// Hands bytes to the next stream, which must take them all; a stream that
// reports 0 took everything (the SDK's sinks that do not count).
void writeAll(OutputStream& next, std::size_t size, char* data)
{
    const std::size_t taken = next.write(size, data);
    if (taken != 0 && taken != size)
        throw DecodeError("short write: " + std::to_string(taken) + " of " + std::to_string(size));
}

// The end of the chain: the caller's stream. Its flush is a hint, so a
// failing one is swallowed; the write or the close reports failures.
class StreamSink : public OutputStream {
public:
    explicit StreamSink(boost::shared_ptr<OutputStream> output) : output_(std::move(output)) {}

    size_t write(size_t size, char* data) override
    {
        writeAll(*output_, size, data);
        return size;
    }

    void flush() override
    {
        try {
            output_->flush();
        } catch (...) {
        }
    }

    void close() override
    {
        flush();
        output_->close();
    }

private:
    boost::shared_ptr<OutputStream> output_;
};

// One coding undone: the input inflated (gzip or zlib format) and the output
// written on at once, so nothing decoded waits inside. After the end of the
// stream any further byte is damage, and so is a step that neither takes
// input nor gives output: no input can make it loop.
class InflateLayer : public OutputStream {
public:
    InflateLayer(Coding coding, boost::shared_ptr<OutputStream> next)
        : name_(coding == Coding::gzip ? "gzip" : "deflate"), next_(std::move(next))
    {
        if (inflateInit2(&stream_, windowBits + (coding == Coding::gzip ? kGzipFormat : 0)) != Z_OK)
            throw std::bad_alloc();
    }
    ~InflateLayer() override { inflateEnd(&stream_); }
    InflateLayer(const InflateLayer&) = delete;
    InflateLayer& operator=(const InflateLayer&) = delete;

    size_t write(size_t size, char* data) override
    {
        if (size == 0)
            return 0;
        received_ = true;
        if (ended_)
            fail("bytes after the end of the stream");
        stream_.next_in = reinterpret_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(size);
        // Lengths above uInt's range do not arrive here: reads are 32 KiB.
        bool outputFull = false;
        while (stream_.avail_in > 0 || outputFull) {
            if (ended_)
                fail("bytes after the end of the stream");
            stream_.next_out = reinterpret_cast<Bytef*>(output_.data());
            stream_.avail_out = static_cast<uInt>(output_.size());
            const int result = inflate(&stream_, Z_NO_FLUSH);
            const std::size_t produced = output_.size() - stream_.avail_out;
            outputFull = stream_.avail_out == 0;
            if (result == Z_STREAM_END) {
                ended_ = true;
            } else if (result == Z_BUF_ERROR && stream_.avail_in == 0) {
                // All input taken and no output left: waits for more input.
            } else if (result == Z_BUF_ERROR) {
                fail("no progress");
            } else if (result != Z_OK) {
                fail(stream_.msg ? stream_.msg : "damaged data");
            }
            if (produced > 0)
                writeAll(*next_, produced, output_.data());
        }
        return size;
    }

    void flush() override { next_->flush(); }

    // A stream that began and did not reach its end was cut; no bytes at all
    // (HEAD, 204, 304) is no stream to check.
    void close() override
    {
        if (received_ && !ended_)
            fail("the stream is cut");
        next_->close();
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throw DecodeError(name_ + ": " + what); }

    std::string name_;
    boost::shared_ptr<OutputStream> next_;
    z_stream stream_{};
    std::array<char, decoderBuffer> output_{};
    bool received_ = false;
    bool ended_ = false;
};

// The chain as the transfer sees it. Nothing happens at destruction: a
// decoder is finished only by an explicit close, on the thread of the
// transfer that knows the body ended.
class PipelineStreamImpl : public OutputStream {
public:
    explicit PipelineStreamImpl(boost::shared_ptr<OutputStream> first) : first_(std::move(first)) {}

    size_t write(size_t size, char* data) override
    {
        if (!first_)
            throw std::logic_error("decoding pipeline without a destination");
        first_->write(size, data);
        return size;
    }

    // Ends every decoder (a cut stream, a bad check value or bytes after the
    // end throw here) and closes the caller's stream, once.
    void close() override
    {
        if (closed_ || !first_)
            return;
        closed_ = true;
        first_->close();
    }

    void flush() override
    {
        if (first_)
            first_->flush();
    }

private:
    boost::shared_ptr<OutputStream> first_;
    bool closed_ = false;
};

} // namespace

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
    if (!output)
        return boost::make_shared<detail::PipelineStreamImpl>(nullptr);

    // Built from the caller's end: the decoder of the first listed coding
    // writes into the sink, the one of the last listed coding meets the
    // bytes as received.
    boost::shared_ptr<OutputStream> chain = boost::make_shared<detail::StreamSink>(output);
    for (const auto coding : codings)
        chain = boost::make_shared<detail::InflateLayer>(coding, std::move(chain));
    return boost::make_shared<detail::PipelineStreamImpl>(std::move(chain));
}

} // namespace orvane::http
