#pragma once
// What the client knows of its web login between two requests: the session
// token, the csrf token, the rollout hash, the password-encryption key of
// the web client, the checkpoint and two-factor state. Auth builds the
// requests of the login steps and reads their answers; it sends nothing.
// No locks: its owner (AuthPerform) uses it from one thread at a time.
//
//     Auth auth("session id");
//     auto first = auth.createInitRequest("");            // GET of the root page
//     auto second = auth.createLoginPageRequest(answer);  // key, csrf, rollout hash read

#include "orvane/http/http_records.h"
#include "orvane/instagram/challenge_readers.h"

#include <boost/optional.hpp>

#include <string>
#include <vector>

namespace orvane::instagram {

enum AuthResult { AuthResultError = 0, AuthResultTwoFactor = 1, AuthResultCheckpoint = 2, AuthResultAccepted = 3 };

class AuthToken {
public:
    AuthToken() = default;
    explicit AuthToken(std::string sessionId);
    // The "sessionid" of the map; empty when absent.
    explicit AuthToken(const orvane::http::HttpCookies& cookies);
    // The "sessionid" that the headers' Set-Cookie lines set; empty when none.
    explicit AuthToken(const orvane::http::HttpHeaders& headers);

    const std::string& getSessionId() const { return sessionId; }
    // {"sessionid": id}, or an empty map without an id.
    orvane::http::HttpCookies getCookies() const;

    std::string sessionId;
};

// A login answer as the streaming reader finds it. JSON null counts as an
// absent key: an empty text, no `user`.
struct AuthResponseInfo {
    bool twoFactorRequired = false;
    boost::optional<bool> user;
    std::string twoFactorUsername;
    std::string obfuscatedPhoneNumber;
    std::string twoFactorIdentifier;
    std::string message;
    std::string status;
    std::string checkpointUrl;

    // Text that is no JSON (or is cut off) leaves every field at its start.
    static AuthResponseInfo parseResponse(const std::string& text);
};

class Auth {
public:
    struct TwoFactorData {
        bool active = false;
        std::string phone;
        std::string username;
        std::string identifier;
        orvane::http::HttpCookies cookies;
        std::string message;
    };

    Auth() = default;
    explicit Auth(const std::string& sessionId);
    Auth(Auth&&) noexcept = default;
    Auth& operator=(Auth&&) noexcept = default;
    Auth(const Auth&) = default;
    Auth& operator=(const Auth&) = default;

    const AuthToken& token() const { return token_; }
    bool authorized() const { return authorized_; }
    void authorized(bool value) { authorized_ = value; }
    std::string checkpointUrl() const { return checkpointUrl_; }
    bool invalidUser() const { return invalidUser_; }
    const TwoFactorData& twoFactor() const { return twoFactor_; }
    const std::vector<ChallengeChoice>& challengeChoices() const { return challengeChoices_; }
    const std::string& csrfToken() const { return csrfToken_; }
    const std::string& rolloutHash() const { return rolloutHash_; }
    const boost::optional<int>& keyId() const { return keyId_; }
    const std::vector<unsigned char>& publicKey() const { return publicKey_; }
    const std::string& keyVersion() const { return keyVersion_; }

    // The first request of a login: a page GET of the root page with the
    // token's cookie, "Upgrade-Insecure-Requests" and, when given, "Referer".
    orvane::http::HttpSimpleRequest createInitRequest(const std::string& referer) const;
    // The page's "csrf_token", else the answer's "csrftoken" cookie; an
    // answer with neither keeps the held token.
    void updateCsrf(const orvane::http::HttpSimpleResponse& answer);
    // The "encryption" object of the page's shared data: key id, a public key
    // of exactly 32 bytes in hex, version. A page without a usable one
    // changes nothing.
    void updatePublicKey(const orvane::http::HttpSimpleResponse& answer);
    // Reads the root page (key, csrf token, rollout hash) and builds the GET
    // of the login page data.
    orvane::http::HttpSimpleRequest createLoginPageRequest(const orvane::http::HttpSimpleResponse& rootPage);
    // The login form post: the password in an envelope sealed to the held
    // key. Without a usable key (none, key id outside 0-255, envelope failed)
    // it throws std::runtime_error "no password-encryption key", unless
    // `plainFallback` is given: then the password goes as "&password=" and
    // *plainFallback tells why.
    orvane::http::HttpSimpleRequest createAuthRequest(const orvane::http::HttpSimpleResponse& loginPage,
                                                      const std::string& user, const std::string& password,
                                                      std::string* plainFallback = nullptr);
    // Reads a login answer into the state: error, two-factor, checkpoint or
    // accepted. A checkpoint address outside the service is refused (error,
    // checkpointRefused() true) and never stored.
    AuthResult processAuthResponse(const orvane::http::HttpSimpleResponse& answer);
    bool checkpointRefused() const { return checkpointRefused_; }

    // Checkpoint: the page's choices, the select and the confirm post.
    void processChallengeResponse(const orvane::http::HttpSimpleResponse& page);
    // Throws "createChallengeSelectRequest: Invalid state" without a
    // checkpoint, "invalid index" for an index outside the choices.
    orvane::http::HttpSimpleRequest createChallengeSelectRequest(int index) const;
    // True when the answer's status is "ok"; an answer that is no JSON is not.
    bool processChallengeSelectResponse(const orvane::http::HttpSimpleResponse& answer);
    // Throws "createChallengeCodeRequest: Invalid state" without a checkpoint.
    orvane::http::HttpSimpleRequest createChallengeCodeRequest(const std::string& code) const;
    int processChallengeCodeResponse(const orvane::http::HttpSimpleResponse& answer);

    // Two-factor: the code post and the resend post.
    orvane::http::HttpSimpleRequest createTwoFactorRequest(const std::string& code) const;
    AuthResult processTwoFactorResponse(const orvane::http::HttpSimpleResponse& answer);
    // Throws "createTwoFactorResendRequest: Invalid state" when no code is awaited.
    orvane::http::HttpSimpleRequest createTwoFactorResendRequest() const;
    bool isAuthTwoFactor() const { return twoFactor_.active; }
    std::string authTwoFactorPhone() const { return twoFactor_.phone; }
    std::string authTwoFactorMessage() const { return twoFactor_.message; }

    // Logout: the user page after the root page, then the logout post.
    orvane::http::HttpSimpleRequest processLogoutRequestStep1(const orvane::http::HttpSimpleResponse& rootPage,
                                                              const std::string& userName);
    orvane::http::HttpSimpleRequest processLogoutRequestStep2(const orvane::http::HttpSimpleResponse& userPage,
                                                              const std::string& userName);
    const std::string& mid() const { return mid_; }

private:
    // A form POST with the web client's XMLHttpRequest header set.
    orvane::http::HttpSimpleRequest formPost(const std::string& url, const std::string& referer,
                                             std::string body) const;
    // The envelope of the password, or why there is none (empty envelope).
    std::string passwordEnvelope(const std::string& password, std::string& why) const;

    AuthToken token_;
    std::string rolloutHash_;
    std::string csrfToken_;
    bool authorized_ = false;
    TwoFactorData twoFactor_;
    std::string checkpointUrl_;
    std::string mid_;
    std::vector<ChallengeChoice> challengeChoices_;
    bool invalidUser_ = false;
    boost::optional<int> keyId_;
    std::vector<unsigned char> publicKey_;
    std::string keyVersion_ = "10";
    bool checkpointRefused_ = false;
};

} // namespace orvane::instagram
