#pragma once
// Byte sinks for downloaded data. Sinks are shared by boost::shared_ptr and
// written by one thread at a time.

#include <boost/shared_ptr.hpp>

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace orvane {

class OutputStream {
public:
    virtual ~OutputStream() = default;
    // Writes `size` bytes from `data`; returns how many were taken.
    virtual size_t write(size_t size, char* data) = 0;
    virtual void close() = 0;
    virtual void flush() = 0;
};

// Passes everything on to its target (if any) and digests it on the way.
class HashOutputStream : public OutputStream {
public:
    // The digest of everything written so far; may be asked again later.
    virtual std::vector<unsigned char> hash() = 0;

    static boost::shared_ptr<HashOutputStream> createMd5HashStream(
        const boost::shared_ptr<OutputStream>& target);
};

// Passes everything on to its target (if any) and compares its digest with an
// expected one.
class CheckedOutputStream : public OutputStream {
public:
    // Called once, after the last write: whether the digest matched.
    virtual bool check() = 0;

    static boost::shared_ptr<CheckedOutputStream> createMd5CheckStream(
        const boost::shared_ptr<OutputStream>& target, const std::array<unsigned char, 16>& expected);
    // `expectedHex`: 32 hexadecimal digits, either case. Throws
    // std::invalid_argument for an odd length ("HexToBytes: invalid hex
    // string") and for any other text that is not 16 bytes of hex
    // ("CheckedOutputStream::createMd5CheckStream: invalid hex string").
    static boost::shared_ptr<CheckedOutputStream> createMd5CheckStream(
        const boost::shared_ptr<OutputStream>& target, const std::string& expectedHex);
};

} // namespace orvane
