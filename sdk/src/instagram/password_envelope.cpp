/*
 * Builds an encrypted password string for login. The four-argument encryptPasswordImpl draws a
 * fresh ephemeral X25519 key pair and a random AES key, both held in self-wiping buffers. The
 * seven-argument overload encrypts the password with the time text through aes_gcm_encrypt and
 * hands the AES key to pulibckey_encrypt. It then packs format byte, key id, sealed length, sealed
 * key, tag and ciphertext into one envelope. aesGcmEncryptBytes and sealBytes are the AES-256-GCM
 * and sealed-box primitives: a nonce hashed from both public keys, a shared key, then a secretbox.
 * encryptPassword wraps the envelope with joinEncryptedPassword into prefix, version, time and
 * base64 joined by colons.
 */
#include "orvane/instagram/password_envelope.h"

#include "orvane/base64.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sodium.h>

#include <array>
#include <climits>
#include <memory>
#include <mutex>

namespace orvane::instagram {

namespace {

constexpr unsigned char kEnvelopeFormat = 1;
constexpr std::size_t kGcmIvSize = 12;
const char* const kEnvelopePrefix = "#PWD_INSTAGRAM_BROWSER";

// Runs sodium_init once per process before any libsodium call here; if it throws, call_once leaves
// the flag unset, so the next caller tries again.
void initSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0)
            throw std::runtime_error("sodium_init: failed");
    });
}

// Wipes a secret when it goes out of scope, on every path.
template <std::size_t N>
struct SecretBytes {
    std::array<unsigned char, N> bytes{};
    SecretBytes() = default;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    unsigned char* data() { return bytes.data(); }
};

// A run-time-sized counterpart of SecretBytes for Bytes; copying is deleted so a single owner
// cleanses the buffer.
struct WipedBytes {
    Bytes bytes;
    explicit WipedBytes(std::size_t size) : bytes(size) {}
    WipedBytes(const WipedBytes&) = delete;
    WipedBytes& operator=(const WipedBytes&) = delete;
    ~WipedBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// EVP functions report success as 1; any other result throws with the failed step named after the
// "aes_gcm_encrypt: " prefix.
void checkEvp(int result, const char* step)
{
    if (result != 1)
        throw std::runtime_error(std::string("aes_gcm_encrypt: ") + step);
}

} // namespace

void openssl_random_pseudo_bytes(unsigned char* buffer, unsigned long length)
{
    // RAND_bytes takes an int count, so lengths above INT_MAX are refused before the cast instead
    // of being truncated; RAND_bytes signals failure with 0 or -1.
    if (length > static_cast<unsigned long>(INT_MAX) || RAND_bytes(buffer, static_cast<int>(length)) <= 0)
        throw std::runtime_error("openssl_random_pseudo_bytes: failed");
}

Bytes openssl_random_pseudo_bytes(int length)
{
    // Zero and negative lengths throw here, while the pointer overload hands any length up to
    // INT_MAX to RAND_bytes.
    if (length <= 0)
        throw std::runtime_error("openssl_random_pseudo_bytes: invalid length");
    Bytes bytes(static_cast<std::size_t>(length));
    openssl_random_pseudo_bytes(bytes.data(), bytes.size());
    return bytes;
}

void crypto_box_keypair_impl(unsigned char* publicKey, unsigned char* secretKey)
{
    initSodium();
    // The X25519 secret is kEnvelopeKeySize raw random bytes, and crypto_scalarmult_base derives
    // the public key from it; a nonzero return throws.
    openssl_random_pseudo_bytes(secretKey, kEnvelopeKeySize);
    if (crypto_scalarmult_base(publicKey, secretKey) != 0)
        throw std::runtime_error("crypto_box_keypair_impl: failed");
}

void aesGcmEncryptBytes(const unsigned char* iv, std::size_t ivSize, const unsigned char* key, std::size_t keySize,
                        const unsigned char* aad, std::size_t aadSize, const unsigned char* plain,
                        std::size_t plainSize, unsigned char* tag, unsigned char* cipher)
{
    // EVP reads as many key bytes as AES-256 needs from the pointer, so any other size is refused
    // before the first EVP call.
    if (keySize != kEnvelopeKeySize)
        throw std::runtime_error("aes_gcm_encrypt: key size");
    // The EVP calls take int lengths, so every size is checked against INT_MAX before the
    // static_casts below.
    if (ivSize > INT_MAX || aadSize > INT_MAX || plainSize > INT_MAX)
        throw std::runtime_error("aes_gcm_encrypt: input too long");
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                &EVP_CIPHER_CTX_free);
    if (!context)
        throw std::runtime_error("aes_gcm_encrypt: EVP_CIPHER_CTX_new");
    checkEvp(EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr), "EVP_EncryptInit_ex");
    // The IV length before the key and IV are loaded.
    checkEvp(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(ivSize), nullptr),
          "EVP_CTRL_GCM_SET_IVLEN");
    checkEvp(EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key, iv), "EVP_EncryptInit_ex key");
    int written = 0;
    // With a null output pointer the update treats its input as additional authenticated data: it
    // enters the tag but yields no ciphertext.
    checkEvp(EVP_EncryptUpdate(context.get(), nullptr, &written, aad, static_cast<int>(aadSize)), "EVP_EncryptUpdate aad");
    // An empty password still runs the update: its pointer only has to be valid.
    static unsigned char nothing = 0;
    checkEvp(EVP_EncryptUpdate(context.get(), plainSize ? cipher : &nothing, &written, plainSize ? plain : &nothing,
                            static_cast<int>(plainSize)),
          "EVP_EncryptUpdate");
    // GCM is a stream mode, so one update writes exactly as many bytes as it reads; any other
    // count throws.
    if (static_cast<std::size_t>(written) != plainSize)
        throw std::runtime_error("aes_gcm_encrypt: unexpected outlen");
    std::array<unsigned char, 16> scratch{};
    // Final writes no data in GCM but still takes an output buffer, so scratch gives it one block;
    // the tag exists only after this call, which is why GET_TAG comes last.
    checkEvp(EVP_EncryptFinal_ex(context.get(), scratch.data(), &written), "EVP_EncryptFinal_ex");
    checkEvp(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kEnvelopeTagSize), tag),
          "EVP_CTRL_GCM_GET_TAG");
}

// sealed must have room for kEnvelopeKeySize + crypto_secretbox_MACBYTES + messageSize bytes;
// because the ephemeral pair comes from the caller, equal inputs give an equal output.
void sealBytes(const unsigned char* message, std::size_t messageSize, unsigned char* sealed,
               const unsigned char* publicKey, std::size_t publicKeySize, const unsigned char* ephemeralPublicKey,
               const unsigned char* ephemeralSecretKey)
{
    if (publicKeySize != kEnvelopeKeySize)
        throw std::runtime_error("Invalid public key length");
    initSodium();
    // The sealed box's nonce: BLAKE2b-192 over the ephemeral and the recipient key.
    std::array<unsigned char, crypto_box_NONCEBYTES> nonce{};
    crypto_generichash_state state;
    if (crypto_generichash_init(&state, nullptr, 0, nonce.size()) != 0 ||
        crypto_generichash_update(&state, ephemeralPublicKey, kEnvelopeKeySize) != 0 ||
        crypto_generichash_update(&state, publicKey, kEnvelopeKeySize) != 0 ||
        crypto_generichash_final(&state, nonce.data(), nonce.size()) != 0)
        throw std::runtime_error("pulibckey_encrypt: nonce");
    // The shared key lives in SecretBytes, so it is cleansed on return and on each throw below.
    SecretBytes<crypto_box_BEFORENMBYTES> shared;
    // -1 for a low-order key: the shared secret would be known to anyone.
    if (crypto_box_beforenm(shared.data(), publicKey, ephemeralSecretKey) != 0)
        throw std::runtime_error("Invalid public key length");
    // The ephemeral public key leads the output so the holder of the recipient's secret can
    // recompute both the nonce and the shared key.
    std::copy(ephemeralPublicKey, ephemeralPublicKey + kEnvelopeKeySize, sealed);
    // MAC then ciphertext: the sealed box's layout.
    if (crypto_secretbox_easy(sealed + kEnvelopeKeySize, message, messageSize, nonce.data(), shared.data()) != 0)
        throw std::runtime_error("pulibckey_encrypt: secretbox");
}

Bytes encryptPasswordImpl(unsigned char keyId, const Bytes& publicKey, const std::string& password, long long time,
                          const Bytes& aesKey, const Bytes& ephemeralPublicKey, const Bytes& ephemeralSecretKey)
{
    if (publicKey.size() != kEnvelopeKeySize)
        throw std::runtime_error("Invalid public key length");
    if (aesKey.size() != kEnvelopeKeySize)
        throw std::runtime_error("encryptPasswordImpl: AES key size");
    // The time becomes decimal text, e.g. 1700000000 gives "1700000000", and goes in the slot that
    // aesGcmEncryptBytes gives to additional data, beside the password.
    const std::string timeText = std::to_string(time);
    const Bytes iv(kGcmIvSize, 0);
    Bytes tag(kEnvelopeTagSize);
    Bytes cipher(password.size());
    aes_gcm_encrypt(iv, aesKey, timeText, password, tag, cipher);
    // The AES key is sealed into kSealedKeySize bytes, which the header also records.
    Bytes sealed(kSealedKeySize);
    pulibckey_encrypt(aesKey, sealed, publicKey, ephemeralPublicKey, ephemeralSecretKey);

    Bytes envelope;
    envelope.reserve(kEnvelopeHeaderSize + cipher.size());
    envelope.push_back(kEnvelopeFormat);
    envelope.push_back(keyId);
    // The sealed length is stored as two bytes, low byte first: a size of 300 would go out as 0x2C
    // then 0x01.
    envelope.push_back(static_cast<unsigned char>(kSealedKeySize & 0xFF));
    envelope.push_back(static_cast<unsigned char>(kSealedKeySize >> 8));
    envelope.insert(envelope.end(), sealed.begin(), sealed.end());
    envelope.insert(envelope.end(), tag.begin(), tag.end());
    envelope.insert(envelope.end(), cipher.begin(), cipher.end());
    return envelope;
}

Bytes encryptPasswordImpl(unsigned char keyId, const Bytes& publicKey, const std::string& password, long long time)
{
    // The ephemeral secret and the AES key are wiped on return or throw; the public key needs no
    // wiping; each call draws a new pair and key.
    WipedBytes secretKey(kEnvelopeKeySize);
    Bytes ephemeralPublicKey(kEnvelopeKeySize);
    crypto_box_keypair_impl(ephemeralPublicKey.data(), secretKey.bytes.data());
    WipedBytes aesKey(kEnvelopeKeySize);
    openssl_random_pseudo_bytes(aesKey.bytes.data(), aesKey.bytes.size());
    return encryptPasswordImpl(keyId, publicKey, password, time, aesKey.bytes, ephemeralPublicKey, secretKey.bytes);
}

std::string joinEncryptedPassword(const std::string& prefix, const std::string& version, long long time,
                                  const Bytes& data)
{
    // base64_encode takes an unsigned int length, so larger data is refused before the cast.
    if (data.size() > UINT_MAX)
        throw std::runtime_error("joinEncryptedPassword: data too long");
    // With version "10" and time 1700000000 this gives the prefix, then ":10:1700000000:", then
    // the envelope in base64.
    return prefix + ":" + version + ":" + std::to_string(time) + ":" +
           utils::base64_encode(data.data(), static_cast<unsigned int>(data.size()));
}

std::string encryptPassword(unsigned char keyId, const Bytes& publicKey, const std::string& version,
                            const std::string& password, long long time)
{
    // The same time value is both encrypted alongside the password and written in the clear in the
    // joined string.
    return joinEncryptedPassword(kEnvelopePrefix, version, time, encryptPasswordImpl(keyId, publicKey, password, time));
}

} // namespace orvane::instagram
