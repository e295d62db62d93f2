#pragma once
// The service's X25519 key pair for tests of the password envelope, and the
// small text helpers those tests share.
#include <sodium.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace framory::test {

struct EnvelopeKeyPair {
    std::vector<unsigned char> publicKey = std::vector<unsigned char>(crypto_box_PUBLICKEYBYTES);
    std::vector<unsigned char> secretKey = std::vector<unsigned char>(crypto_box_SECRETKEYBYTES);
    EnvelopeKeyPair()
    {
        if (sodium_init() < 0 || crypto_box_keypair(publicKey.data(), secretKey.data()) != 0)
            throw std::runtime_error("crypto_box_keypair");
    }
};

inline std::string lowerHex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

// The parts of `text` between the separators, empty ones included.
inline std::vector<std::string> splitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

} // namespace framory::test
