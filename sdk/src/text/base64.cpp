/*
 * Encodes bytes to standard base64 with "=" padding and decodes it back. Both directions use one
 * 64-character alphabet and a 256-entry reverse table built from it at compile time. Decoding
 * stops at the first character outside the alphabet, padding included, and turns two or three
 * leftover characters into one or two bytes.
 */
#include "orvane/base64.h"

#include <array>

namespace orvane::utils {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int notInAlphabet = -1;

// The value of each character, or notInAlphabet. The test is explicit: a
// locale's isalnum may accept letters that have no place in the alphabet.
constexpr std::array<int, 256> makeValues()
{
    std::array<int, 256> values{};
    for (int& value : values)
        value = notInAlphabet;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = i;
    return values;
}

constexpr std::array<int, 256> values = makeValues();

} // namespace

std::string base64_encode(unsigned char const* bytes, unsigned int length)
{
    std::string text;
    // Four characters per started group of three bytes: 4 bytes need (4 + 2) / 3 * 4 = 8.
    text.reserve((length + 2) / 3 * 4);
    unsigned int i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes packed into 24 bits, read out as four 6-bit alphabet indexes.
        const unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        text += alphabet[(group >> 18) & 63];
        text += alphabet[(group >> 12) & 63];
        text += alphabet[(group >> 6) & 63];
        text += alphabet[group & 63];
    }
    const unsigned int rest = length - i;
    if (rest == 0)
        return text;
    // One leftover byte gives two characters and "=="; two leftover bytes give three characters
    // and "=". For the single byte 0x4D the group is 0x4D0000, which yields "TQ==".
    const unsigned group = (bytes[i] << 16) | (rest == 2 ? bytes[i + 1] << 8 : 0);
    text += alphabet[(group >> 18) & 63];
    text += alphabet[(group >> 12) & 63];
    text += rest == 2 ? alphabet[(group >> 6) & 63] : '=';
    text += '=';
    return text;
}

std::string base64_decode(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    unsigned group = 0;
    int count = 0;
    for (const char c : text) {
        const int value = values[static_cast<unsigned char>(c)];
        if (value == notInAlphabet)
            break;   // "=" included
        group = (group << 6) | static_cast<unsigned>(value);
        // Four characters carry 24 bits, which are emitted as three bytes.
        if (++count == 4) {
            bytes += static_cast<char>((group >> 16) & 0xFF);
            bytes += static_cast<char>((group >> 8) & 0xFF);
            bytes += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // Two leftover characters hold 12 bits, of which the top 8 form a byte; three hold 18 bits,
    // which give two bytes once the low 2 bits are dropped. A single leftover character is
    // dropped.
    if (count == 2) {
        bytes += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        bytes += static_cast<char>((group >> 10) & 0xFF);
        bytes += static_cast<char>((group >> 2) & 0xFF);
    }
    return bytes;
}

} // namespace orvane::utils
