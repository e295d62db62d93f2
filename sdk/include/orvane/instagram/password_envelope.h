#pragma once
// The password envelope that the password login sends in place of the
// password: "#PWD_INSTAGRAM_BROWSER:<version>:<time>:<Base64>". The data
// carry the password under AES-256-GCM with a fresh key (12 zero bytes as IV,
// the time text as additional data) and that key sealed to the service's
// X25519 public key (the sealed-box layout: ephemeral public key,
// authenticator, ciphertext).
//
//     encryptPassword(87, publicKey, "10", "hunter2", std::time(nullptr));
//
// Envelope bytes: 1, key id, 80 as 16-bit little endian, the 80-byte sealed
// key, the 16-byte tag, the ciphertext (as long as the password).
//
// Every failure throws std::runtime_error; nothing is logged. Keys and
// secrets drawn here are wiped after use. Thread-safe.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvane::instagram {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kEnvelopeKeySize = 32;     // X25519 keys, the AES key
constexpr std::size_t kEnvelopeTagSize = 16;     // AES-GCM tag, Poly1305 authenticator
constexpr std::size_t kSealedKeySize = 80;       // ephemeral key + authenticator + AES key
constexpr std::size_t kEnvelopeHeaderSize = 100; // bytes before the ciphertext

std::string encryptPassword(unsigned char keyId, const Bytes& publicKey, const std::string& version,
                            const std::string& password, long long time);
// Draws the AES key and the ephemeral key pair.
Bytes encryptPasswordImpl(unsigned char keyId, const Bytes& publicKey, const std::string& password, long long time);
// Deterministic: the same keys give the same bytes.
Bytes encryptPasswordImpl(unsigned char keyId, const Bytes& publicKey, const std::string& password, long long time,
                          const Bytes& aesKey, const Bytes& ephemeralPublicKey, const Bytes& ephemeralSecretKey);
std::string joinEncryptedPassword(const std::string& prefix, const std::string& version, long long time,
                                  const Bytes& data);

// The byte forms behind the templates below.
void aesGcmEncryptBytes(const unsigned char* iv, std::size_t ivSize, const unsigned char* key, std::size_t keySize,
                        const unsigned char* aad, std::size_t aadSize, const unsigned char* plain,
                        std::size_t plainSize, unsigned char* tag, unsigned char* cipher);
void sealBytes(const unsigned char* message, std::size_t messageSize, unsigned char* sealed,
               const unsigned char* publicKey, std::size_t publicKeySize, const unsigned char* ephemeralPublicKey,
               const unsigned char* ephemeralSecretKey);

namespace envelope_detail {
template <typename Container>
const unsigned char* bytesOf(const Container& container)
{
    return reinterpret_cast<const unsigned char*>(container.data());
}
} // namespace envelope_detail

// Writes into `tag` (16 bytes) and `cipher` (as long as `plain`) without
// resizing them. Throws "aes_gcm_encrypt: <step>" when OpenSSL fails.
template <typename Iv, typename Key, typename Aad, typename Plain, typename Tag, typename Cipher>
void aes_gcm_encrypt(const Iv& iv, const Key& key, const Aad& aad, const Plain& plain, Tag& tag, Cipher& cipher)
{
    if (tag.size() < kEnvelopeTagSize || cipher.size() < plain.size())
        throw std::runtime_error("aes_gcm_encrypt: output too small");
    aesGcmEncryptBytes(envelope_detail::bytesOf(iv), iv.size(), envelope_detail::bytesOf(key), key.size(),
                       envelope_detail::bytesOf(aad), aad.size(), envelope_detail::bytesOf(plain), plain.size(),
                       reinterpret_cast<unsigned char*>(tag.data()), reinterpret_cast<unsigned char*>(cipher.data()));
}

// Seals `message` to `publicKey` with the given ephemeral pair into `sealed`
// (32 + 16 + message bytes, not resized). Throws "Invalid public key length"
// for a key that is not 32 bytes, and for a low-order key.
template <typename Message, typename Sealed, typename PublicKey, typename EphemeralPublic, typename EphemeralSecret>
void pulibckey_encrypt(const Message& message, Sealed& sealed, const PublicKey& publicKey,
                       const EphemeralPublic& ephemeralPublicKey, const EphemeralSecret& ephemeralSecretKey)
{
    if (sealed.size() < kEnvelopeKeySize + kEnvelopeTagSize + message.size() ||
        ephemeralPublicKey.size() != kEnvelopeKeySize || ephemeralSecretKey.size() != kEnvelopeKeySize)
        throw std::runtime_error("pulibckey_encrypt: bad sizes");
    sealBytes(envelope_detail::bytesOf(message), message.size(), reinterpret_cast<unsigned char*>(sealed.data()),
              envelope_detail::bytesOf(publicKey), publicKey.size(), envelope_detail::bytesOf(ephemeralPublicKey),
              envelope_detail::bytesOf(ephemeralSecretKey));
}

// A 32-byte secret key from RAND_bytes and its X25519 public key.
void crypto_box_keypair_impl(unsigned char* publicKey, unsigned char* secretKey);
Bytes openssl_random_pseudo_bytes(int length);
void openssl_random_pseudo_bytes(unsigned char* buffer, unsigned long length);

} // namespace orvane::instagram
