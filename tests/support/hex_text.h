#pragma once
// Bytes as lowercase hex digits, the form python3's bytes.hex() prints, so
// that peer output can be compared whatever bytes the text holds.

#include <string>

namespace framory::test {

inline std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 0xF];
    }
    return out;
}

} // namespace framory::test
