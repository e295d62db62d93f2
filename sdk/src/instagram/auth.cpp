#include "orvane/instagram/auth.h"

#include "orvane/ascii_case.h"
#include "orvane/http/http_utils.h"
#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/jsmn/parser.h"
#include "orvane/json.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>

namespace orvane::instagram {

namespace {

// The web client's password key: an X25519 public key.
constexpr std::size_t kPublicKeySize = 32;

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
    std::size_t digits = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (digits == text.size() || text.find_first_not_of("0123456789", digits) != std::string::npos)
        throw std::runtime_error("Invalid key id");
    errno = 0;
    const long value = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        throw std::runtime_error("Invalid key id");
    return static_cast<int>(value);
}

} // namespace

AuthToken::AuthToken(std::string sessionId_) : sessionId(std::move(sessionId_)) {}

AuthToken::AuthToken(const http::HttpCookies& cookies) : sessionId(cookies.GetValue("sessionid")) {}

AuthToken::AuthToken(const http::HttpHeaders& headers)
    : sessionId(http::ParseHttpCookies(headers).GetValue("sessionid"))
{
}

http::HttpCookies AuthToken::getCookies() const
{
    return http::HttpCookies(http::HttpCookies::Cookie("sessionid", sessionId));
}

AuthResponseInfo AuthResponseInfo::parseResponse(const std::string& text)
{
    AuthResponseInfo info;
    jsmn::ParseJsonResponseEx reader(
        [&info](const std::string& path, const boost::optional<std::string>& value) {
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
    http::HttpSimpleRequest request =
        prepareSimpleGetPageRequest(ServiceHosts::current().webOrigin() + "/", token_.getCookies());
    request.headers.emplace_back("Upgrade-Insecure-Requests", "1");
    if (!referer.empty())
        request.headers.emplace_back("Referer", referer);
    return request;
}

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
        json::iterate_recursive(sharedData, [this](const std::string& key, const nlohmann::json& value) {
            if (!asciiIEquals(key, "encryption"))
                return true;
            std::vector<unsigned char> publicKey;
            if (json::exists(value, "public_key"))
                publicKey = keyBytes(value.at("public_key").get<std::string>());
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
    updatePublicKey(rootPage);
    updateCsrf(rootPage);
    std::string hash = getIGRolloutHash(rootPage.content);
    if (!hash.empty())
        rolloutHash_ = std::move(hash);
    const std::string origin = ServiceHosts::current().webOrigin();
    return prepareAjaxGetRequest(origin + "/accounts/login/?__a=1", rootPage.cookies, origin + "/accounts/login/");
}

} // namespace orvane::instagram
