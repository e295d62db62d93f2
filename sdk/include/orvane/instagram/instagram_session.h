#pragma once
// InstagramSession: the browser session of the service's web client. It keeps
// the cookies (a cookie-keeping session over the caller's store) and adds
// what the web client sends to the service's hosts: "X-Requested-With",
// "x-ig-www-claim" (the claim the service hands out in "x-ig-set-www-claim"),
// "X-Instagram-Ajax" on POST (the last page's rollout hash), "X-IG-App-ID"
// and "x-csrftoken". It watches every answer and reports, after its lock is
// released and on the thread that delivers the answer:
//   new session   a "sessionid" cookie whose value the store did not hold
//                 for that address (never an expiring one);
//   relogin       a redirect to the login page (which it also refuses to
//                 follow), or a Set-Cookie that expires the session id;
//   challenge     the challenge type a page names;
//   success       a JSON answer whose "status" is "ok".
//
//   auto session = InstagramSession::create(store, onRelogin, onNewSession, {}, {});
//   auto performer = AsyncHttpRequestSession::create(context, session);

#include "orvane/http/session_emulator.h"

#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/thread/mutex.hpp>

#include <memory>
#include <string>

namespace orvane::http {
class cookie_store;
}

namespace orvane::instagram {

class InstagramSession : public orvane::http::HttpSessionEmulator {
public:
    using MessageCallback = boost::function<void(const std::string&)>;
    using SuccessCallback = boost::function<void()>;

    // Over `store` (throws std::runtime_error "Cannot create
    // HttpSessionEmulatorCookiesExt without cookie storage" when empty). An
    // empty callback switches its event off.
    static boost::shared_ptr<InstagramSession> create(const std::shared_ptr<orvane::http::cookie_store>& store,
                                                      const MessageCallback& onReloginRequired,
                                                      const MessageCallback& onNewSession,
                                                      const MessageCallback& onChallenge,
                                                      const SuccessCallback& onSuccess);
    ~InstagramSession() override;

    // A session over a copy of the cookies and the header state, with the
    // same callbacks; it shares nothing with this one.
    boost::shared_ptr<orvane::http::HttpSessionEmulator> clone() const override;

    int viewWidth() const { return viewWidth_; }
    int viewHeight() const { return viewHeight_; }

protected:
    // Throws std::runtime_error "Cannot create InstagramSession without http
    // session emulator" when `session` is empty.
    InstagramSession(const boost::shared_ptr<orvane::http::HttpSessionEmulator>& session,
                     const MessageCallback& onReloginRequired, const MessageCallback& onNewSession,
                     const MessageCallback& onChallenge, const SuccessCallback& onSuccess);

    void processResponseImpl(const orvane::http::HttpSimpleResponse& response) override;
    void updateRequestImpl(orvane::http::HttpSimpleRequest& request) override;
    void resetImpl() override;
    bool processRedirectImpl(const orvane::http::HttpHeaders& headers) override;

private:
    // The session id an answer brings that the store did not hold (U10).
    std::string newSessionId(const orvane::http::HttpSimpleResponse& response, const std::string& heldBefore) const;

    std::string gis_;
    std::string rolloutHash_;
    int viewWidth_ = 0;
    int viewHeight_ = 0;
    boost::shared_ptr<orvane::http::HttpSessionEmulator> session_;
    MessageCallback onReloginRequired_;
    MessageCallback onNewSession_;
    MessageCallback onChallenge_;
    SuccessCallback onSuccess_;
    std::string wwwClaim_;
    mutable boost::mutex mutex_;
};

namespace details {

// The first header of that name (ASCII case folded); none without one.
boost::optional<orvane::http::HttpHeader> findHeader(const orvane::http::HttpHeaders& headers,
                                                     const std::string& name);
bool existHeader(const orvane::http::HttpHeaders& headers, const std::string& name);
// The answer's "content-type"; "" without one.
std::string getResponseType(const orvane::http::HttpSimpleResponse& response);
// Its content type contains "html" (any case).
bool isHtmlRepsonse(const orvane::http::HttpSimpleResponse& response);
// "X-Requested-With" is "XMLHttpRequest" (any case).
bool requestedWithXmlHttpRequest(const orvane::http::HttpHeaders& headers);
// The URL's host ends in the service's domain (labels compared in ASCII
// case), and the URL is no photo upload ("rupload_igphoto").
bool queringInstagram(const std::string& url);
// The host is the private API host: its domain and the label in front of it.
bool queringPrivateApi(const std::string& url);
// The answer, from a host of the service, expires the "sessionid" cookie.
bool instagramResetSession(const orvane::http::HttpSimpleResponse& response);
// The part of a request that its signature covers; "" when none.
std::string extractQueryForSignature(const orvane::http::HttpSimpleRequest& request);
// A uniform draw from [a, b] of the session's own generator.
int randomRange(int a, int b);
// A view size of the web client: 1600-2000 by 700-900.
void fillViewProperties(int& width, int& height);

} // namespace details

} // namespace orvane::instagram
