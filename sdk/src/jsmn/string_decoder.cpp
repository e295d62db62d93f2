#include "jsmn/string_decoder.h"

#include "text/utf8_append.h"

#include <cstdint>
#include <cstring>

namespace orvane::jsmn {

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The end of the run of plain ASCII at `p`: the first backslash or byte
// above 0x7F, or `end`. Eight bytes at a time while they last (a word with
// no such byte has neither its high bits nor a zero byte after xor with
// backslashes), then byte by byte.
const char* plainRunEnd(const char* p, const char* end)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = kOnes * 0x80u;
    constexpr std::uint64_t kBackslashes = kOnes * static_cast<unsigned char>('\\');
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t noBackslash = word ^ kBackslashes;
        if (((noBackslash - kOnes) & ~noBackslash & kHighBits) != 0 || (word & kHighBits) != 0)
            break;
        p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80 && *p != '\\')
        ++p;
    return p;
}

// Copies the multi-byte UTF-8 sequence at `p` when it is well-formed (no
// overlong form, no surrogate, nothing above U+10FFFF); otherwise skips the
// bytes that belong to the broken sequence. Returns the position after it.
const char* copyUtf8Sequence(const char* p, const char* end, std::string& out)
{
    const auto lead = static_cast<unsigned char>(*p);
    int trail;
    unsigned char low = 0x80, high = 0xBF;   // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return p + 1;
    }
    const char* q = p + 1;
    for (int i = 0; i < trail; ++i, ++q) {
        if (q == end)
            return q;
        const auto b = static_cast<unsigned char>(*q);
        if (i == 0 ? (b < low || b > high) : !isContinuation(b))
            return q;
    }
    out.append(p, q);
    return q;
}

// Decodes the escape at `p` (a backslash) and returns the position after it.
const char* decodeEscape(const char* p, const char* end, std::string& out)
{
    if (end - p < 2) {
        out += '\\';
        return end;
    }
    switch (p[1]) {
    case 'n': out += '\n'; return p + 2;
    case '"': out += '"'; return p + 2;
    case '/': out += '/'; return p + 2;
    case '\\': out += '\\'; return p + 2;
    case 'b': out += '\b'; return p + 2;
    case 'f': out += '\f'; return p + 2;
    case 'r': out += '\r'; return p + 2;
    case 't': out += '\t'; return p + 2;
    case 'u': break;
    default:
        out.append(p, 2);
        return p + 2;
    }
    const long value = end - p >= 6 ? text::hexValue4(p + 2) : -1;
    if (value < 0) {
        out.append(p, 2);
        return p + 2;
    }
    char32_t c = static_cast<char32_t>(value);
    const char* next = p + 6;
    if (text::isHighSurrogate(c) && end - next >= 6 && next[0] == '\\' && next[1] == 'u') {
        const long low = text::hexValue4(next + 2);
        if (low >= 0 && text::isLowSurrogate(static_cast<char32_t>(low))) {
            c = text::joinSurrogates(c, static_cast<char32_t>(low));
            next += 6;
        }
    }
    text::appendUtf8(out, c);
    return next;
}

} // namespace

void decodeJsonString(const char* begin, const char* end, std::string& out)
{
    out.clear();
    const char* p = begin;
    while (p < end) {
        const char* run = plainRunEnd(p, end);
        out.append(p, run);
        p = run;
        if (p == end)
            break;
        p = *p == '\\' ? decodeEscape(p, end, out) : copyUtf8Sequence(p, end, out);
    }
}

} // namespace orvane::jsmn
