/*
 * Drives the web login: Auth keeps the session token, csrf token, rollout hash and
 * password-encryption key it picks from each page, and builds the next request from them. The
 * expected order is createInitRequest for the root page, then createLoginPageRequest with that
 * answer, then createAuthRequest with the login page's answer, then processAuthResponse on the
 * login answer. processAuthResponse sorts the answer into accepted, checkpoint, two-factor or
 * error, and keeps the data later steps need. AuthResponseInfo reads the login answer's fields by
 * path with a streaming parser, and AuthToken carries only the sessionid cookie. A checkpoint
 * address is made absolute and then kept only if it is https on the service's hosts.
 */
#include "orvane/instagram/auth.h"

#include "orvane/ascii_case.h"
#include "orvane/http/http_utils.h"
#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram/password_envelope.h"
#include "orvane/instagram/strict_uri.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/jsmn/parser.h"
#include "orvane/json.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace orvane::instagram {

namespace {

// The web client's password key: an X25519 public key.
constexpr std::size_t kPublicKeySize = 32;

// Accepts both letter cases; any other character throws, so the whole key is refused.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    throw std::runtime_error("Invalid hex char");
}

// Two hex digits make one byte: "0a1B" gives {10, 27}. An odd length throws before any digit is
// read, and anything other than 32 bytes (64 digits) throws after decoding.
std::vector<unsigned char> keyBytes(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        throw std::runtime_error("Invalid key length");
    std::vector<unsigned char> bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])));
    if (bytes.size() != kPublicKeySize)
        throw std::runtime_error("Invalid key length");
    return bytes;
}

// A member read as text: "" when absent or null; another type throws.
std::string textMember(const nlohmann::json& object, const char* key)
{
    if (!json::exists(object, key))
        return {};
    return object.at(key).get<std::string>();
}

// An optional sign and decimal digits that fit an int.
int keyIdOf(const std::string& text)
{
    // `digits` is where the digits start: 1 after a sign, else 0. "+12" gives 12. "", "-" and
    // "12a" throw, and "99999999999" throws as out of range. errno is cleared first because strtol
    // sets it only on overflow.
    std::size_t digits = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos)
        throw std::runtime_error("Invalid key id");
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        throw std::runtime_error("Invalid key id");
    return static_cast<int>(value);
}

// The message thrown by createAuthRequest when no envelope can be made and the caller allowed no
// plain fallback.
const char* const kNoKey = "no password-encryption key";

// The web host's name less its first label: "svc.test" for "www.svc.test".
std::string bareDomain(const std::string& webHost)
{
    const auto dot = webHost.find('.');
    // A name without a dot is returned whole.
    return dot == std::string::npos ? webHost : webHost.substr(dot + 1);
}

// The checkpoint address as the service's answers write it, made absolute.
std::string absoluteCheckpointUrl(const std::string& url)
{
    const ServiceHosts& hosts = ServiceHosts::current();
    if (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0)
        return url;
    if (url.rfind(hosts.webHost, 0) == 0 || url.rfind(bareDomain(hosts.webHost), 0) == 0)
        return "https://" + url;
    if (url.rfind('/', 0) == 0)
        return hosts.webOrigin() + url;
    return hosts.webOrigin() + "/" + url;
}

// Only https on the web host or inside the service's domain: the checkpoint
// requests carry the csrf token and the security code.
bool serviceAddress(const std::string& url)
{
    const boost::optional<StrictUri> uri = parseStrictUri(url);
    if (!uri || !asciiIEquals(uri->scheme, "https"))
        return false;
    const ServiceHosts& hosts = ServiceHosts::current();
    const std::string& host = uri->host;
    // With domain "svc.test", "m.svc.test" passes and "xsvc.test" fails, since it lacks the
    // leading dot. The size check refuses a host that is only ".svc.test". All comparisons ignore
    // case.
    const std::string inside = "." + hosts.domain;
    return asciiIEquals(host, hosts.webHost) || asciiIEquals(host, hosts.domain) ||
           (host.size() > inside.size() && asciiIEquals(host.substr(host.size() - inside.size()), inside));
}

} // namespace

AuthToken::AuthToken(std::string sessionId_) : sessionId(std::move(sessionId_)) {}

AuthToken::AuthToken(const http::HttpCookies& cookies) : sessionId(cookies.GetValue("sessionid")) {}

AuthToken::AuthToken(const http::HttpHeaders& headers)
    : sessionId(http::ParseHttpCookies(headers).GetValue("sessionid"))
{
}

// The cookie set holds only the sessionid cookie; csrf and other cookies travel separately.
http::HttpCookies AuthToken::getCookies() const
{
    return http::HttpCookies(http::HttpCookies::Cookie("sessionid", sessionId));
}

// Each matching event assigns its field, so a repeated path overwrites the earlier value. Paths
// compare case-insensitively and any other path is ignored.
AuthResponseInfo AuthResponseInfo::parseResponse(const std::string& text)
{
    AuthResponseInfo info;
    jsmn::ParseJsonResponseEx reader(
        [&info](const std::string& path, const boost::optional<std::string>& value) {
            // A null value reads as "" for the text fields. twoFactorRequired is true only for a
            // present value that reads as true, and `user` becomes none for null or a non-bool.
            const std::string read = value.value_or(std::string());
            if (asciiIEquals(path, "root.two_factor_required"))
                info.twoFactorRequired = value && jsmn::boolValue(read).value_or(false);
            else if (asciiIEquals(path, "root.user"))
                info.user = value ? jsmn::boolValue(read) : boost::none;
            else if (asciiIEquals(path, "root.two_factor_info.username"))
                info.twoFactorUsername = read;
            else if (asciiIEquals(path, "root.two_factor_info.obfuscated_phone_number"))
                info.obfuscatedPhoneNumber = read;
            else if (asciiIEquals(path, "root.two_factor_info.two_factor_identifier"))
                info.twoFactorIdentifier = read;
            else if (asciiIEquals(path, "root.message"))
                info.message = read;
            else if (asciiIEquals(path, "root.status"))
                info.status = read;
            else if (asciiIEquals(path, "root.checkpoint_url"))
                info.checkpointUrl = read;
        },
        {});
    // A text cut off part-way raises no event at all.
    reader.parse(text);
    return info;
}

Auth::Auth(const std::string& sessionId) : token_(sessionId) {}

http::HttpSimpleRequest Auth::createInitRequest(const std::string& referer) const
{
    // A GET of the web root carrying only the session cookie. The logout passes an empty referer,
    // so no Referer header is added.
    http::HttpSimpleRequest request =
        prepareSimpleGetPageRequest(ServiceHosts::current().webOrigin() + "/", token_.getCookies());
    request.headers.emplace_back("Upgrade-Insecure-Requests", "1");
    if (!referer.empty())
        request.headers.emplace_back("Referer", referer);
    return request;
}

// The token found in the page is preferred over the csrftoken cookie. When both are empty the held
// token is kept from an earlier answer.
void Auth::updateCsrf(const http::HttpSimpleResponse& answer)
{
    std::string token = getIGCsrf(answer.content);
    if (token.empty())
        token = answer.cookies.GetValue("csrftoken");
    if (!token.empty())
        csrfToken_ = std::move(token);
}

void Auth::updatePublicKey(const http::HttpSimpleResponse& answer)
{
    try {
        const nlohmann::json sharedData = nlohmann::json::parse(extractWindowSharedDataJson(answer.content));
        // The visitor returns false once a key is stored and true to go on past other keys. So the
        // first "encryption" key, matched case-insensitively, whose fields read without error is
        // the one kept.
        json::iterate_recursive(sharedData, [this](const std::string& key, const nlohmann::json& value) {
            if (!asciiIEquals(key, "encryption"))
                return true;
            // A missing "public_key" stores an empty key, which passwordEnvelope later refuses as
            // "key not 32 bytes". A missing "key_id" reads as "" and throws in keyIdOf, so nothing
            // is stored.
            std::vector<unsigned char> publicKey;
            if (json::exists(value, "public_key"))
                publicKey = keyBytes(value.at("public_key").get<std::string>());
            // A non-hex public key, a missing or out-of-range key_id, or a non-string version
            // throws before any member is written. The catch below then keeps the old key.
            const int keyId = keyIdOf(textMember(value, "key_id"));
            std::string version = textMember(value, "version");
            // The three change together or not at all.
            keyId_ = keyId;
            publicKey_ = std::move(publicKey);
            keyVersion_ = std::move(version);
            return false;
        });
    } catch (const std::exception&) {
        // No shared data, or no usable key: the held key stays.
    }
}

http::HttpSimpleRequest Auth::createLoginPageRequest(const http::HttpSimpleResponse& rootPage)
{
    // The key, csrf token and rollout hash are taken from the root page before the login page is
    // requested. The request carries the root page's cookies.
    updatePublicKey(rootPage);
    updateCsrf(rootPage);
    std::string hash = getIGRolloutHash(rootPage.content);
    if (!hash.empty())
        rolloutHash_ = std::move(hash);
    const std::string origin = ServiceHosts::current().webOrigin();
    return prepareAjaxGetRequest(origin + "/accounts/login/?__a=1", rootPage.cookies, origin + "/accounts/login/");
}

std::string Auth::passwordEnvelope(const std::string& password, std::string& why) const
{
    // The id must fit the single byte passed to encryptPassword. 256 fails with "key id outside
    // 0-255", and no key at all fails with "no key".
    if (!keyId_ || *keyId_ < 0 || *keyId_ > 255) {
        why = keyId_ ? "key id outside 0-255" : "no key";
        return {};
    }
    if (publicKey_.size() != kEnvelopeKeySize) {
        why = "key not 32 bytes";
        return {};
    }
    // The current time in seconds goes into the envelope. A std::exception from encryption becomes
    // an empty result with `why` set, so callers test for emptiness rather than catching.
    try {
        return encryptPassword(static_cast<unsigned char>(*keyId_), publicKey_, keyVersion_, password,
                               static_cast<long long>(std::time(nullptr)));
    } catch (const std::exception& error) {
        why = std::string("envelope failed: ") + error.what();
        return {};
    }
}

// Cookies are not set here; callers copy them in. X-CSRFtoken is omitted with no token, and
// X-Instagram-Ajax falls back to "1" with no rollout hash. Version 11 is HTTP/1.1.
http::HttpSimpleRequest Auth::formPost(const std::string& url, const std::string& referer, std::string body) const
{
    http::HttpSimpleRequest request;
    request.method = boost::beast::http::verb::post;
    request.url = url;
    request.version = 11;
    request.headers.SetHeader("Referer", referer);
    request.headers.SetHeader("Origin", ServiceHosts::current().webOrigin());
    request.headers.SetHeader("Content-Type", "application/x-www-form-urlencoded");
    request.headers.SetHeader("Accept-Language", "en-US");
    request.headers.SetHeader("Pragma", "no-cache");
    request.headers.SetHeader("Cache-Control", "no-cache");
    if (!csrfToken_.empty())
        request.headers.SetHeader("X-CSRFtoken", csrfToken_);
    request.headers.SetHeader("X-Requested-With", "XMLHttpRequest");
    request.headers.SetHeader("X-Instagram-Ajax", rolloutHash_.empty() ? std::string("1") : rolloutHash_);
    request.content = std::move(body);
    return request;
}

http::HttpSimpleRequest Auth::createAuthRequest(const http::HttpSimpleResponse& loginPage, const std::string& user,
                                                const std::string& password, std::string* plainFallback)
{
    updateCsrf(loginPage);
    std::string hash = getIGRolloutHash(loginPage.content);
    if (!hash.empty())
        rolloutHash_ = std::move(hash);
    std::string why;
    // One of three outcomes: an envelope goes as enc_password. When the caller gave a place for
    // the reason, it receives `why` and the password goes as plain text. Otherwise kNoKey is
    // thrown and no request is built.
    const std::string envelope = passwordEnvelope(password, why);
    std::string body = "username=" + http::UrlEncode(user);
    if (!envelope.empty()) {
        body += "&enc_password=" + http::UrlEncode(envelope);
    } else if (plainFallback) {
        *plainFallback = why;
        body += "&password=" + http::UrlEncode(password);
    } else {
        throw std::runtime_error(kNoKey);
    }
    body += "&queryParams=%7B%22source%22%3A%22auth_switcher%22%7D&optIntoOneTap=false";
    const std::string origin = ServiceHosts::current().webOrigin();
    http::HttpSimpleRequest request = formPost(origin + "/accounts/login/ajax/", origin + "/accounts/login/",
                                               std::move(body));
    // The login page's cookies ride along, beside the csrf header set by formPost.
    request.cookies = loginPage.cookies;
    return request;
}

AuthResult Auth::processAuthResponse(const http::HttpSimpleResponse& answer)
{
    updateCsrf(answer);
    const AuthResponseInfo info = AuthResponseInfo::parseResponse(answer.content);
    // Reset on every call, so both flags describe only this answer.
    invalidUser_ = false;
    checkpointRefused_ = false;
    const bool failed = static_cast<bool>(answer.error);
    // A checkpoint is taken only from a failed answer whose message is "checkpoint_required" and
    // which has an address. An address outside the service hosts sets checkpointRefused_ and
    // reports an error.
    if (failed && asciiIEquals(info.message, "checkpoint_required") && !info.checkpointUrl.empty()) {
        std::string url = absoluteCheckpointUrl(info.checkpointUrl);
        if (serviceAddress(url)) {
            checkpointUrl_ = std::move(url);
            return AuthResultCheckpoint;
        }
        checkpointRefused_ = true;
        return AuthResultError;
    }
    // A successful answer that needs no second factor replaces the token from the answer's
    // headers. It also clears any held checkpoint and resets authorized_.
    if (!failed && !info.twoFactorRequired) {
        checkpointUrl_.clear();
        token_ = AuthToken(answer.headers);
        authorized_ = false;
        return AuthResultAccepted;
    }
    twoFactor_.message = info.message;
    if (info.twoFactorRequired) {
        checkpointUrl_.clear();
        twoFactor_.active = true;
        twoFactor_.phone = info.obfuscatedPhoneNumber;
        twoFactor_.username = info.twoFactorUsername;
        twoFactor_.identifier = info.twoFactorIdentifier;
        // The answer's cookies are kept so the two-factor request can be sent in the same session.
        twoFactor_.cookies = answer.cookies;
        return AuthResultTwoFactor;
    }
    // Set only when "user" was present and false; null or absent leaves it false.
    invalidUser_ = info.user && !*info.user;
    return AuthResultError;
}

} // namespace orvane::instagram
