// The login state's checkpoint, two-factor and logout requests and the
// reading of their answers. Every form value is percent-encoded: a typed "&"
// cannot add a field.
#include "orvane/instagram/auth.h"

#include "orvane/http/http_utils.h"
#include "orvane/instagram/answer_parsers.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/ascii_case.h"

#include <stdexcept>

namespace orvane::instagram {

namespace {

// Accept header of the logout POST, sent verbatim.
const char* const kLogoutAccept = "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,*/*;q=0.8";

// The user's page: one path segment, so a name cannot reach another path.
std::string userPageUrl(const std::string& userName)
{
    return ServiceHosts::current().webOrigin() + "/" + http::UrlEncode(userName) + "/";
}

} // namespace

// Replaces the earlier choices, so a page that yields no choices empties the list that
// AuthPerform::processCheckpointForm tests.
void Auth::processChallengeResponse(const http::HttpSimpleResponse& page)
{
    challengeChoices_ = processChallengeHtml(page.content);
}

// Needs a checkpoint URL and an index in [0, size). With two choices, 0 and 1 are valid and 2
// throws. The form goes to the checkpoint URL with that same URL as its referer.
http::HttpSimpleRequest Auth::createChallengeSelectRequest(int index) const
{
    if (checkpointUrl_.empty())
        throw std::runtime_error("createChallengeSelectRequest: Invalid state");
    if (index < 0 || static_cast<std::size_t>(index) >= challengeChoices_.size())
        throw std::runtime_error("invalid index");
    return formPost(checkpointUrl_, checkpointUrl_,
                    "choice=" + http::UrlEncode(challengeChoices_[static_cast<std::size_t>(index)].value));
}

// The csrf token is taken from the answer even when its body cannot be parsed. A status without an
// ok field also reads as false.
bool Auth::processChallengeSelectResponse(const http::HttpSimpleResponse& answer)
{
    updateCsrf(answer);
    StatusDescription status;
    try {
        parseStatusJson(answer.content, status);
    } catch (const std::exception&) {
        // An HTML page or an empty body after a failure: not ok.
        return false;
    }
    return status.isOk.value_or(false);
}

http::HttpSimpleRequest Auth::createChallengeCodeRequest(const std::string& code) const
{
    if (checkpointUrl_.empty())
        throw std::runtime_error("createChallengeCodeRequest: Invalid state");
    return formPost(checkpointUrl_, checkpointUrl_, "security_code=" + http::UrlEncode(code));
}

// A code answer goes through the same reading as a login answer, and its AuthResult is returned as
// an int.
int Auth::processChallengeCodeResponse(const http::HttpSimpleResponse& answer)
{
    return processAuthResponse(answer);
}

// Sends the two-factor code together with the username, identifier and cookies saved in
// twoFactor_, plus the view properties.
http::HttpSimpleRequest Auth::createTwoFactorRequest(const std::string& code) const
{
    const std::string origin = ServiceHosts::current().webOrigin();
    http::HttpSimpleRequest request =
        formPost(origin + "/accounts/login/ajax/two_factor/", origin + "/",
                 "username=" + http::UrlEncode(twoFactor_.username) + "&verificationCode=" + http::UrlEncode(code) +
                     "&identifier=" + http::UrlEncode(twoFactor_.identifier) + "&queryParams=%7B%7D");
    request.cookies = twoFactor_.cookies;
    setIgViewProperties(request.cookies);
    return request;
}

// Success clears the two-factor data and takes a new token from the answer headers. It leaves
// authorized_ false until a check confirms the user name.
AuthResult Auth::processTwoFactorResponse(const http::HttpSimpleResponse& answer)
{
    updateCsrf(answer);
    if (!answer.error) {
        twoFactor_ = TwoFactorData();
        token_ = AuthToken(answer.headers);
        authorized_ = false;
        return AuthResultAccepted;
    }
    const AuthResponseInfo info = AuthResponseInfo::parseResponse(answer.content);
    // Only the service's own refusal carries a message worth showing.
    twoFactor_.message = asciiIEquals(info.status, "fail") ? info.message : std::string();
    return AuthResultError;
}

http::HttpSimpleRequest Auth::createTwoFactorResendRequest() const
{
    // Resending needs an active two-factor state; otherwise it throws.
    if (!twoFactor_.active)
        throw std::runtime_error("createTwoFactorResendRequest: Invalid state");
    const std::string origin = ServiceHosts::current().webOrigin();
    http::HttpSimpleRequest request =
        formPost(origin + "/accounts/send_two_factor_login_sms/", origin + "/",
                 "username=" + http::UrlEncode(twoFactor_.username) + "&identifier=" +
                     http::UrlEncode(twoFactor_.identifier));
    request.cookies = twoFactor_.cookies;
    setIgViewProperties(request.cookies);
    return request;
}

// First logout step, given the root page. It updates csrf, records the mid cookie for step 2, and
// asks for the user's page with the token's cookies merged with the root page's.
http::HttpSimpleRequest Auth::processLogoutRequestStep1(const http::HttpSimpleResponse& rootPage,
                                                        const std::string& userName)
{
    updateCsrf(rootPage);
    http::HttpCookies cookies = token_.getCookies();
    http::MergeCookies(cookies, rootPage.cookies);
    mid_ = rootPage.cookies.GetValue("mid");
    setIgViewProperties(cookies);
    return prepareSimpleGetPageRequest(userPageUrl(userName), cookies);
}

// Second logout step, given the user page. It posts the latest csrf token to the logout path with
// the user page as referer, and relies on mid_ from step 1 on this same Auth.
http::HttpSimpleRequest Auth::processLogoutRequestStep2(const http::HttpSimpleResponse& userPage,
                                                        const std::string& userName)
{
    updateCsrf(userPage);
    http::HttpSimpleRequest request;
    request.method = boost::beast::http::verb::post;
    request.url = ServiceHosts::current().webOrigin() + "/accounts/logout/";
    // The value 11 follows Beast's version numbering for HTTP/1.1.
    request.version = 11;
    request.headers.SetHeader("Accept-Language", "en-US");
    request.headers.SetHeader("Accept", kLogoutAccept);
    request.headers.SetHeader("Content-Type", "application/x-www-form-urlencoded");
    request.headers.SetHeader("Pragma", "no-cache");
    request.headers.SetHeader("Cache-Control", "no-cache");
    request.headers.SetHeader("Referer", userPageUrl(userName));
    request.content = "csrfmiddlewaretoken=" + http::UrlEncode(csrfToken_);
    http::HttpCookies cookies = token_.getCookies();
    http::MergeCookies(cookies, userPage.cookies);
    // The mid cookie from step 1 is merged last, after the user page's cookies.
    http::MergeCookies(cookies, http::HttpCookies(http::HttpCookies::Cookie("mid", mid_)));
    setIgViewProperties(cookies);
    request.cookies = std::move(cookies);
    return request;
}

} // namespace orvane::instagram
