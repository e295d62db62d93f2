/*
 * Digests every byte written with MD5, then hands the bytes on to an optional target stream, and
 * builds two sinks on that: one returns the digest, the other compares it with an expected value.
 * Both sinks wrap an Md5Tee whose public state is the running MD5 context; write feeds it, while
 * close and flush only reach the target. Md5HashOutputStream::hash finishes a copy, so writing can
 * go on afterwards. CheckedOutputStreamMD5::check finishes the stream's own state, so it belongs
 * after the last write. The factories build these sinks, and the hex overload parses the expected
 * digest first.
 */
#include "streams/md5_output_streams.h"

#include <boost/make_shared.hpp>
#include <boost/throw_exception.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <stdexcept>

namespace orvane {

namespace {

// One md5_append takes an int count; larger writes are fed in pieces.
void digest(md5_state_t& state, const char* data, size_t size)
{
    while (size > 0) {
        // Each piece is at most INT_MAX bytes, so the cast to int never overflows; a size of
        // INT_MAX + 5 is fed as INT_MAX bytes and then 5.
        const int piece = static_cast<int>(std::min<size_t>(size, INT_MAX));
        md5_append(&state, reinterpret_cast<const md5_byte_t*>(data), piece);
        data += piece;
        size -= static_cast<size_t>(piece);
    }
}

// Only reached with characters that already passed isxdigit, so any non-digit is a letter from a
// to f in either case; 'C' gives 12 - 10 + 10 = 12.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    return std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
}

} // namespace

Md5Tee::Md5Tee(const boost::shared_ptr<OutputStream>& target) : target_(target)
{
    // The context must be initialised before the first write digests into it.
    md5_init(&state);
}

size_t Md5Tee::write(size_t size, char* data)
{
    digest(state, data, size);
    // Without a target the bytes are only digested, and the whole size is reported as written;
    // otherwise the target's count is returned, although all size bytes were already digested.
    return target_ ? target_->write(size, data) : size;
}

void Md5Tee::close()
{
    if (target_)
        target_->close();
}

void Md5Tee::flush()
{
    if (target_)
        target_->flush();
}

Md5HashOutputStream::Md5HashOutputStream(const boost::shared_ptr<OutputStream>& target)
    : tee_(target)
{
}

size_t Md5HashOutputStream::write(size_t size, char* data) { return tee_.write(size, data); }
void Md5HashOutputStream::close() { tee_.close(); }
void Md5HashOutputStream::flush() { tee_.flush(); }

std::vector<unsigned char> Md5HashOutputStream::hash()
{
    md5_state_t copy = tee_.state;
    std::vector<unsigned char> result(16);
    // md5_finish writes the 16 digest bytes into the vector sized for them.
    md5_finish(&copy, result.data());
    return result;
}

CheckedOutputStreamMD5::CheckedOutputStreamMD5(const boost::shared_ptr<OutputStream>& target,
                                               const std::array<unsigned char, 16>& expected)
    : tee_(target), expected_(expected)
{
}

size_t CheckedOutputStreamMD5::write(size_t size, char* data) { return tee_.write(size, data); }
void CheckedOutputStreamMD5::close() { tee_.close(); }
void CheckedOutputStreamMD5::flush() { tee_.flush(); }

bool CheckedOutputStreamMD5::check()
{
    std::array<unsigned char, 16> actual;
    md5_finish(&tee_.state, actual.data());
    return actual == expected_;
}

boost::shared_ptr<HashOutputStream> HashOutputStream::createMd5HashStream(
    const boost::shared_ptr<OutputStream>& target)
{
    return boost::make_shared<Md5HashOutputStream>(target);
}

boost::shared_ptr<CheckedOutputStream> CheckedOutputStream::createMd5CheckStream(
    const boost::shared_ptr<OutputStream>& target, const std::array<unsigned char, 16>& expected)
{
    return boost::make_shared<CheckedOutputStreamMD5>(target, expected);
}

boost::shared_ptr<CheckedOutputStream> CheckedOutputStream::createMd5CheckStream(
    const boost::shared_ptr<OutputStream>& target, const std::string& expectedHex)
{
    // An odd length fails here with the first message; an even length other than 32, or any
    // non-hex character, fails below.
    if (expectedHex.size() % 2 != 0)
        BOOST_THROW_EXCEPTION(std::invalid_argument("HexToBytes: invalid hex string"));
    // Anything but hexadecimal digits is as wrong as a wrong length: a digest
    // read with non-digits as zeros would make a check that cannot pass.
    const bool allHex = std::all_of(expectedHex.begin(), expectedHex.end(),
                                    [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    std::array<unsigned char, 16> expected;
    if (!allHex || expectedHex.size() != 2 * expected.size())
        BOOST_THROW_EXCEPTION(std::invalid_argument("CheckedOutputStream::createMd5CheckStream: invalid hex string"));
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = static_cast<unsigned char>(hexDigit(expectedHex[2 * i]) * 16 + hexDigit(expectedHex[2 * i + 1]));
    // Delegates to the array overload, so both factories build the same sink.
    return createMd5CheckStream(target, expected);
}

} // namespace orvane
