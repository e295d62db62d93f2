#include "orvane/instagram/instagram_session.h"

#include "ORVRegexImpl.h"
#include "instagram/service_patterns.h"
#include "instagram/status_watch.h"
#include "orvane/ascii_case.h"
#include "orvane/http/cookie.h"
#include "orvane/http/http_utils.h"
#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/strict_uri.h"
#include "orvane/instagram/tree_readers.h"
#include "orvane/make_shared_helper.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include <mutex>
#include <random>
#include <stdexcept>
#include <string_view>

namespace orvane::instagram {

namespace {

// The web client's application identifiers; only the web desktop one is sent.
[[maybe_unused]] const std::string instagramFBAppId = "124024574287414";
[[maybe_unused]] const std::string instagramWebFBAppId = "1217981644879628";
const std::string instagramWebDesktopFBAppId = "936619743392459";
[[maybe_unused]] const std::string igLiteAppId = "152431142231154";

constexpr int kViewWidthMin = 1600, kViewWidthMax = 2000;
constexpr int kViewHeightMin = 700, kViewHeightMax = 900;

// The view size comes from a generator of the session's own: the process's
// rand() sequence is left alone.
std::mutex generatorMutex;
std::mt19937& viewGenerator()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

// The host's labels from the right: the last, the one before, ...
std::string_view labelFromEnd(std::string_view host, int index)
{
    for (int i = 0; i < index; ++i) {
        const auto dot = host.rfind('.');
        if (dot == std::string_view::npos)
            return {};
        host = host.substr(0, dot);
    }
    const auto dot = host.rfind('.');
    return dot == std::string_view::npos ? host : host.substr(dot + 1);
}

int labelCount(std::string_view host)
{
    int count = 1;
    for (const char c : host)
        count += c == '.';
    return count;
}

// A host of the service's domain with at least `labels` labels.
boost::optional<std::string> serviceHost(const std::string& url, int labels)
{
    const auto uri = parseStrictUri(url);
    if (!uri || uri->host.empty() || labelCount(uri->host) < labels)
        return boost::none;
    const ServicePatterns& patterns = servicePatterns();
    if (!asciiIEquals(labelFromEnd(uri->host, 0), patterns.topLevelLabel) ||
        !asciiIEquals(labelFromEnd(uri->host, 1), patterns.secondLevelLabel))
        return boost::none;
    return uri->host;
}

bool isLoginRedirect(const http::HttpHeaders& headers)
{
    return asciiIContains(http::redirectLocation(headers), servicePatterns().reloginMarker);
}

std::string_view view(boost::string_view text)
{
    return {text.data(), text.size()};
}

// Whether one of the answer's Set-Cookie headers, read for its address,
// gives a cookie for which `test` holds. A header the cookie parser refuses
// gives none.
template <typename Test>
bool anySetCookie(const http::HttpSimpleResponse& response, const StrictUri& uri, Test test)
{
    const bool secure = uri.scheme == "https";
    for (const auto& header : response.headers) {
        if (!asciiIEquals(header.name, "set-cookie"))
            continue;
        try {
            http::cookie parsed;
            if (http::parse(parsed, header.value, uri.host, uri.path, secure) && test(parsed))
                return true;
        } catch (const std::exception&) {
        }
    }
    return false;
}

// `read` of the page from the first place its pattern's literal `key` stands:
// every match of the pattern starts with the key (or blanks before it), so
// the result is that of the whole page, without scanning what comes before.
std::string fromKey(const std::string& page, const char* key, std::string (*read)(const std::string&))
{
    const auto at = page.find(key);
    return at == std::string::npos ? std::string() : read(page.substr(at));
}

void setHeader(http::HttpHeaders& headers, const char* name, const std::string& value)
{
    headers.FindOrAdd(name).value = value;
}

} // namespace

namespace details {

boost::optional<http::HttpHeader> findHeader(const http::HttpHeaders& headers, const std::string& name)
{
    for (const auto& header : headers) {
        if (asciiIEquals(header.name, name))
            return header;
    }
    return boost::none;
}

bool existHeader(const http::HttpHeaders& headers, const std::string& name)
{
    return findHeader(headers, name).has_value();
}

std::string getResponseType(const http::HttpSimpleResponse& response)
{
    const auto header = findHeader(response.headers, "content-type");
    return header ? header->value : std::string();
}

bool isHtmlRepsonse(const http::HttpSimpleResponse& response)
{
    return asciiIContains(getResponseType(response), "html");
}

bool requestedWithXmlHttpRequest(const http::HttpHeaders& headers)
{
    const auto header = findHeader(headers, "X-Requested-With");
    return header && asciiIEquals(header->value, "XMLHttpRequest");
}

bool queringInstagram(const std::string& url)
{
    return serviceHost(url, 2) && url.find("rupload_igphoto") == std::string::npos;
}

bool queringPrivateApi(const std::string& url)
{
    const auto host = serviceHost(url, 3);
    return host && asciiIEquals(labelFromEnd(*host, 2), servicePatterns().apiLabel);
}

bool instagramResetSession(const http::HttpSimpleResponse& response)
{
    const auto uri = parseStrictUri(response.url);
    if (!uri || uri->host.find(servicePatterns().secondLevelLabel) == std::string::npos)
        return false;
    return anySetCookie(response, *uri, [](const http::cookie& parsed) {
        return asciiIEquals(view(parsed.name()), "sessionId") && parsed.expired();
    });
}

std::string extractQueryForSignature(const http::HttpSimpleRequest& request)
{
    const ServicePatterns& patterns = servicePatterns();
    if (asciiIContains(request.url, patterns.graphqlMarker))
        return http::UrlDecode(SearchRegexOpt(request.url, std::string("variables=([^&]+)"), 1).value_or(""));
    if (request.method != boost::beast::http::verb::get)
        return {};
    for (std::size_t i = 0; i < patterns.signaturePatterns.size(); ++i) {
        const auto path = SearchRegexOpt(request.url, patterns.signaturePatterns[i], 1);
        if (path && !path->empty())
            return i < 3 ? *path + "/" : *path;
    }
    return {};
}

int randomRange(int a, int b)
{
    std::lock_guard<std::mutex> lock(generatorMutex);
    return std::uniform_int_distribution<int>(a, b)(viewGenerator());
}

void fillViewProperties(int& width, int& height)
{
    width = randomRange(kViewWidthMin, kViewWidthMax);
    height = randomRange(kViewHeightMin, kViewHeightMax);
}

} // namespace details

boost::shared_ptr<InstagramSession> InstagramSession::create(const std::shared_ptr<http::cookie_store>& store,
                                                             const MessageCallback& onReloginRequired,
                                                             const MessageCallback& onNewSession,
                                                             const MessageCallback& onChallenge,
                                                             const SuccessCallback& onSuccess)
{
    return boost::make_shared<MakeSharedHelper<InstagramSession>>(http::HttpSessionEmulator::createExt(store),
                                                                  onReloginRequired, onNewSession, onChallenge,
                                                                  onSuccess);
}

InstagramSession::InstagramSession(const boost::shared_ptr<http::HttpSessionEmulator>& session,
                                   const MessageCallback& onReloginRequired, const MessageCallback& onNewSession,
                                   const MessageCallback& onChallenge, const SuccessCallback& onSuccess)
    : session_(session),
      onReloginRequired_(onReloginRequired),
      onNewSession_(onNewSession),
      onChallenge_(onChallenge),
      onSuccess_(onSuccess),
      wwwClaim_("0")
{
    if (!session_)
        throw std::runtime_error("Cannot create InstagramSession without http session emulator");
    details::fillViewProperties(viewWidth_, viewHeight_);
}

InstagramSession::~InstagramSession() = default;

boost::shared_ptr<http::HttpSessionEmulator> InstagramSession::clone() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    auto copy = boost::make_shared<MakeSharedHelper<InstagramSession>>(session_->clone(), onReloginRequired_,
                                                                       onNewSession_, onChallenge_, onSuccess_);
    copy->gis_ = gis_;
    copy->rolloutHash_ = rolloutHash_;
    copy->viewWidth_ = viewWidth_;
    copy->viewHeight_ = viewHeight_;
    copy->wwwClaim_ = wwwClaim_;
    return copy;
}

void InstagramSession::updateRequestImpl(http::HttpSimpleRequest& request)
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    session_->updateRequest(request);
    setIgViewProperties(request.cookies, viewWidth_, viewHeight_);
    if (!details::queringInstagram(request.url))
        return;
    const bool privateApi = details::queringPrivateApi(request.url);
    if (!privateApi && !details::requestedWithXmlHttpRequest(request.headers))
        setHeader(request.headers, "X-Requested-With", "XMLHttpRequest");
    setHeader(request.headers, "x-ig-www-claim", wwwClaim_);
    if (request.method == boost::beast::http::verb::post && !rolloutHash_.empty())
        setHeader(request.headers, "X-Instagram-Ajax", rolloutHash_);
    if ((privateApi && !details::existHeader(request.headers, "X-IG-App-ID")) ||
        details::requestedWithXmlHttpRequest(request.headers))
        setHeader(request.headers, "X-IG-App-ID", instagramWebDesktopFBAppId);
    const auto csrf = request.cookies.find("csrftoken");
    if (csrf != request.cookies.end())
        setHeader(request.headers, "x-csrftoken", csrf->second);
}

std::string InstagramSession::newSessionId(const http::HttpSimpleResponse& response,
                                           const std::string& heldBefore) const
{
    std::string id = response.cookies.GetValue("sessionid");
    if (id.empty() || id == "\"\"" || id == heldBefore)
        return {};
    // A Set-Cookie that expires the id brings no session, whatever its value.
    const auto uri = parseStrictUri(response.url);
    if (uri && anySetCookie(response, *uri, [&](const http::cookie& parsed) {
            return parsed.name() == "sessionid" && view(parsed.value()) == id && parsed.expired();
        }))
        return {};
    return id;
}

void InstagramSession::processResponseImpl(const http::HttpSimpleResponse& response)
{
    std::string heldBefore;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (details::isHtmlRepsonse(response)) {
            gis_ = fromKey(response.content, "\"rhx_gis\"", getIGGis);
            rolloutHash_ = fromKey(response.content, "\"rollout_hash\"", getIGRolloutHash);
        }
        const auto claim = details::findHeader(response.headers, "x-ig-set-www-claim");
        if (claim && !claim->value.empty())
            wwwClaim_ = claim->value;
        if (onNewSession_ && response.cookies.count("sessionid"))
            heldBefore = session_->cookies(response.url).GetValue("sessionid");
        session_->processResponse(response);
    }

    if (onNewSession_) {
        const std::string id = newSessionId(response, heldBefore);
        if (!id.empty())
            onNewSession_(id);
    }
    if (onReloginRequired_) {
        std::string message;
        if (isLoginRedirect(response.headers))
            message = (boost::format("login redirection detected, url = %1%") % response.url).str();
        else if (details::instagramResetSession(response))
            message = (boost::format("instagram reset session, url = %1%") % response.url).str();
        if (!message.empty())
            onReloginRequired_(message);
    }
    // Only a page that names a challenge is cut up and parsed for it.
    if (onChallenge_ && response.content.find("\"Challenge\"") != std::string::npos) {
        const std::string challenge =
            parseChallengeType(fromKey(response.content, "window._sharedData", extractWindowSharedDataJson));
        if (!challenge.empty())
            onChallenge_(challenge);
    }
    if (onSuccess_ && statusIsOk(response.content))
        onSuccess_();
}

bool InstagramSession::processRedirectImpl(const http::HttpHeaders& headers)
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return !isLoginRedirect(headers);
}

void InstagramSession::resetImpl()
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    gis_.clear();
    rolloutHash_.clear();
    wwwClaim_ = "0";
    session_->reset();
}

} // namespace orvane::instagram
