#pragma once
// HttpDecompressor: the decoding pipeline for a response's Content-Encoding.
// The transfer writes the body as received into the pipeline; the decoded
// body goes on into the caller's stream as it arrives, through 4 KiB
// buffers. "gzip" (also "x-gzip"), "deflate" (zlib format) and "identity"
// are known; the coding listed last is undone first.
//
//   auto sink = HttpDecompressor::create("gzip", file);   // empty for "br"
//   sink->write(n, bytes);   // corrupt data, bytes after the end: DecodeError
//   sink->close();           // a cut stream or bad CRC: DecodeError
//
// Destroying a pipeline finishes nothing: only close() ends the decoders
// and closes the caller's stream.

#include "orvane/output_stream.h"

#include <boost/shared_ptr.hpp>
#include <boost/utility/string_view.hpp>

#include <stdexcept>

namespace orvane::http {

class DecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class HttpDecompressor {
public:
    // Empty when the header names a coding other than the four known ones.
    // No coding at all (empty, or only commas and spaces) passes the body
    // through unchanged.
    static boost::shared_ptr<OutputStream> create(boost::string_view contentEncoding,
                                                  const boost::shared_ptr<OutputStream>& output);
};

} // namespace orvane::http
