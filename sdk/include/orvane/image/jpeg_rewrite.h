#pragma once
// Re-encodes a JPEG without decoding its pixels: the DCT coefficients,
// quantisation tables and sampling are copied into a new stream, followed by
// the source's COM and APPn segments in their order. The result decodes to
// exactly the same pixels.

#include <memory>
#include <string>

namespace orvane::image {

class JpegRewrite {
public:
    JpegRewrite();
    ~JpegRewrite();
    JpegRewrite(const JpegRewrite&) = delete;
    JpegRewrite& operator=(const JpegRewrite&) = delete;

    // UTF-8 paths; they may be the same. True when the destination holds the
    // rewritten JPEG. On failure (missing, damaged or truncated source, or a
    // destination that cannot be written) the destination is left as it was.
    // Never throws.
    bool jpegRewrite(const std::string& source, const std::string& destination);

    class Impl;

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace orvane::image
