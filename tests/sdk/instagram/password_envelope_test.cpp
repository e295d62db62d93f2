// The password envelope: its layout, opened by libsodium's sealed box and by
// the service's side in python (python3-nacl, python3-cryptography).
#include "envelope_keys.h"
#include "orvane/base64.h"
#include "orvane/instagram/password_envelope.h"
#include "support/fake_photo_service.h"
#include "support/run_process.h"

#include <gtest/gtest.h>
#include <sodium.h>

using namespace orvane::instagram;

namespace {

using KeyPair = framory::test::EnvelopeKeyPair;
using framory::test::lowerHex;

// Lower-case hex of the bytes; the peer gets the secret key in this form and prints the opened
// password in it, so the expected output is built the same way.
std::string hex(const Bytes& bytes)
{
    return lowerHex(bytes);
}

// Splits the envelope text at every ':', so a version that itself holds a colon yields more than
// four fields.
std::vector<std::string> fields(const std::string& envelope)
{
    return framory::test::splitAt(envelope, ':');
}

// Base64 text back to bytes, for checking the binary layout of the envelope's last field.
Bytes decoded(const std::string& text)
{
    const std::string bytes = orvane::utils::base64_decode(text);
    return Bytes(bytes.begin(), bytes.end());
}

// The envelope opened by the python peer: the password as hex, or the failed check.
framory::test::ProcessResult openWithPeer(const KeyPair& keys, const std::string& envelope,
                                          const std::string& timeText = {})
{
    // Interpreter, peer script, the service's secret key as hex and the envelope text, in that
    // order.
    std::vector<std::string> argv{framory::test::peerPython(),
                                  std::string(FRAMORY_TEST_PEERS) + "/open_envelope.py",
                                  hex(keys.secretKey), envelope};
    // Only a non-empty time text is passed, as a fifth argument; the drawn-envelope test uses it
    // to hand the peer a time other than the one sealed in.
    if (!timeText.empty())
        argv.push_back(timeText);
    return framory::test::runProcess(argv);
}

} // namespace

TEST(PasswordEnvelope, LayoutAndLengths)
{
    const KeyPair keys;
    struct Row {
        std::string password;
        std::size_t bytes;
        std::size_t characters;
        bool padded;
    };
    for (const Row& row : {Row{"", 100, 136, true}, Row{"8 bytes!", 108, 144, false}}) {
        // Key id 255 appears as byte 0xFF at offset 1 of the decoded data. Lengths: 100 bytes for
        // the empty password and 108 for eight bytes, so the password adds its own length to a
        // fixed 100; 100 mod 3 is 1, giving 136 characters ending in "==", while 108 is a multiple
        // of 3, giving 144 characters and no '='.
        const std::string envelope = encryptPassword(255, keys.publicKey, "10", row.password, 1700000000);
        const auto parts = fields(envelope);
        ASSERT_EQ(parts.size(), 4u);
        EXPECT_EQ(parts[0], "#PWD_INSTAGRAM_BROWSER");
        EXPECT_EQ(parts[1], "10");
        EXPECT_EQ(parts[2], "1700000000");
        EXPECT_EQ(parts[3].size(), row.characters) << row.password;
        EXPECT_EQ(parts[3].find('\n'), std::string::npos);
        EXPECT_EQ(parts[3].size() >= 2 && parts[3].substr(parts[3].size() - 2) == "==", row.padded);
        if (!row.padded)
            EXPECT_EQ(parts[3].find('='), std::string::npos);
        const Bytes data = decoded(parts[3]);
        ASSERT_EQ(data.size(), row.bytes);
        EXPECT_EQ(data[0], 0x01);
        EXPECT_EQ(data[1], 0xFF);
        // 0x50 0x00 reads as 80 little-endian, the length the sealed box is opened with in the
        // fixed-key test.
        EXPECT_EQ(data[2], 0x50);
        EXPECT_EQ(data[3], 0x00);
    }
}

TEST(PasswordEnvelope, VersionPassesUnchanged)
{
    const KeyPair keys;
    // The version goes in as given: empty leaves two adjacent colons, "a:b" keeps its colon, and a
    // negative time is printed with its minus sign.
    EXPECT_EQ(encryptPassword(1, keys.publicKey, "", "pw", 5).rfind("#PWD_INSTAGRAM_BROWSER::5:", 0), 0u);
    EXPECT_EQ(encryptPassword(1, keys.publicKey, "a:b", "pw", -5).rfind("#PWD_INSTAGRAM_BROWSER:a:b:-5:", 0), 0u);
}

TEST(PasswordEnvelope, FreshKeysForEachEnvelope)
{
    const KeyPair keys;
    const auto first = fields(encryptPassword(87, keys.publicKey, "10", "secret", 42));
    const auto second = fields(encryptPassword(87, keys.publicKey, "10", "secret", 42));
    // Same inputs give the same first three fields; the encrypted fourth field must still differ
    // between the two calls.
    EXPECT_EQ(std::vector<std::string>(first.begin(), first.begin() + 3),
              std::vector<std::string>(second.begin(), second.begin() + 3));
    EXPECT_NE(first[3], second[3]);
}

TEST(PasswordEnvelope, FixedKeysAreDeterministicAndTheSealedBoxOpens)
{
    const KeyPair service;
    const KeyPair ephemeral;
    // With the AES key and the ephemeral pair fixed, two calls must give identical bytes. Here 107
    // bytes is 100 plus the 7 of "hunter2".
    const Bytes aesKey(32, 0x5A);
    const Bytes once = encryptPasswordImpl(9, service.publicKey, "hunter2", 77, aesKey, ephemeral.publicKey,
                                           ephemeral.secretKey);
    EXPECT_EQ(once, encryptPasswordImpl(9, service.publicKey, "hunter2", 77, aesKey, ephemeral.publicKey,
                                        ephemeral.secretKey));
    ASSERT_EQ(once.size(), 107u);
    EXPECT_TRUE(std::equal(ephemeral.publicKey.begin(), ephemeral.publicKey.end(), once.begin() + 4));
    Bytes opened(32);
    // The 80 bytes from offset 4 are a libsodium sealed box whose first 32 bytes are the ephemeral
    // public key; opening it with the service pair must give back the 32-byte AES key.
    ASSERT_EQ(crypto_box_seal_open(opened.data(), once.data() + 4, 80, service.publicKey.data(),
                                   service.secretKey.data()),
              0);
    EXPECT_EQ(opened, aesKey);

    // Both forms open on the service's side; another time text fails the tag.
    const std::string fixed = joinEncryptedPassword("#PWD_INSTAGRAM_BROWSER", "10", 77, once);
    const auto peer = openWithPeer(service, fixed);
    EXPECT_EQ(peer.exitCode, 0) << peer.output << peer.errors;
    EXPECT_EQ(peer.output, hex(Bytes{'h', 'u', 'n', 't', 'e', 'r', '2'}) + "\n");
    const std::string password = "pässword & more";
    const std::string drawn = encryptPassword(9, service.publicKey, "v:1", password, 1700000001);
    const auto drawnPeer = openWithPeer(service, drawn);
    EXPECT_EQ(drawnPeer.exitCode, 0) << drawnPeer.output << drawnPeer.errors;
    EXPECT_EQ(drawnPeer.output, hex(Bytes(password.begin(), password.end())) + "\n");
    // Passing another time text makes the peer exit 1 and print "tag", so the time is part of what
    // the tag checks.
    const auto changed = openWithPeer(service, drawn, "1700000002");
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_EQ(changed.output, "tag\n");
}

TEST(PasswordEnvelope, RefusesUnusableKeys)
{
    const KeyPair keys;
    const Bytes lowOrder(32, 0);
    // Each key, including the 32-byte lowOrder one, must be refused with this exact message;
    // ADD_FAILURE marks a key that got through.
    for (const Bytes& key : {Bytes(31, 7), Bytes(33, 7), lowOrder}) {
        try {
            encryptPassword(1, key, "10", "pw", 1);
            ADD_FAILURE() << "key of " << key.size() << " bytes accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid public key length");
        }
    }
    Bytes sealed(80);
    // A 31-byte public key is refused here too, even with a valid 32-byte message.
    EXPECT_THROW(pulibckey_encrypt(Bytes(32, 1), sealed, Bytes(31, 7), keys.publicKey, keys.secretKey),
                 std::runtime_error);
    // A request for zero random bytes throws; 16 gives exactly 16.
    EXPECT_THROW(openssl_random_pseudo_bytes(0), std::runtime_error);
    EXPECT_EQ(openssl_random_pseudo_bytes(16).size(), 16u);
}
