// NimbraCore: the session check, the password sign-in with its two-factor and
// checkpoint steps, sign-out, a known session installed, the token of the
// fetch jobs and the session's notices. No session id, token, password,
// code or answer body reaches the log.
#include "orvane/instagram2/nimbra_core.h"

#include "orvane/http/cookie.h"
#include "orvane/http/cookie_store.h"
#include "orvane/http/http_error.h"
#include "orvane/http/session_emulator.h"
#include "orvane/instagram/auth_perform.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/auth_token.h"
#include "orvane/log.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

namespace orvane::instagram2 {

namespace {

using Lock = boost::mutex::scoped_lock;
using AuthState = ApplicationContext::AuthState;

constexpr char kLogTag[] = "NimbraCore";

} // namespace

void NimbraCore::initAuth()
{
    // This calls shared_from_this, so it runs from create only after the shared pointer owns the
    // core.
    auth_ = instagram::AuthPerform::create(shared_from_this(), session_, log_);
}

// With fullRule false, only Authorized or NotAuthorized is reported. With fullRule true, a pending
// two-factor step is checked before a checkpoint.
AuthState NimbraCore::authState(bool fullRule) const
{
    if (auth_->authorized())
        return ApplicationContext::Authorized;
    if (!fullRule)
        return ApplicationContext::NotAuthorized;
    if (auth_->isAuthTwoFactor())
        return ApplicationContext::TwoFactorRequired;
    if (auth_->isCheckpointRequired())
        return ApplicationContext::CheckpointRequired;
    return ApplicationContext::NotAuthorized;
}

NimbraCore::Reporter NimbraCore::reportTo(const AuthCallback& callback, bool fullRule)
{
    // The reporter keeps the core alive until it is dropped. The profile picture address is sent
    // only when the state is Authorized; otherwise it is empty.
    return [core = shared_from_this(), callback, fullRule](const boost::shared_ptr<instagram::AuthPerform>& auth) {
        const AuthState state = core->authState(fullRule);
        if (callback)
            callback(state, auth->userName(),
                     state == ApplicationContext::Authorized ? auth->userDescription().profilePicUrl : std::string());
    };
}

bool NimbraCore::refusedAfterShutdown(const AuthCallback& callback) const
{
    // After Shutdown, the callback hears NotAuthorized with an empty name and picture, and no
    // request is made.
    if (!isShutDown())
        return false;
    if (callback)
        callback(ApplicationContext::NotAuthorized, std::string(), std::string());
    return true;
}

void NimbraCore::checkAuth(const AuthCallback& callback)
{
    if (!refusedAfterShutdown(callback))
        auth_->checkAuth(reportTo(callback, false));
}

void NimbraCore::performAuth(const std::string& userName, const std::string& password, const AuthCallback& callback)
{
    if (refusedAfterShutdown(callback))
        return;
    // A name pasted with a line end still signs in; a password is a secret
    // whose blanks may belong to it.
    const std::string name = boost::algorithm::trim_copy_if(userName, boost::algorithm::is_any_of(" \n\t\r"));
    const Reporter report = reportTo(callback, true);
    auth_->auth(name, password, true, [core = shared_from_this(), report](boost::shared_ptr<instagram::AuthPerform> auth) {
        if (!auth->authorized()) {
            // The answer's body may echo what was sent: only its length.
            const boost::system::error_code error = auth->errorCode();
            // The HTTP status is logged only when the error comes from the HTTP category; other
            // errors log 0.
            const int status = error.category() == http::get_http_error_category() ? error.value() : 0;
            core->logInfo((boost::format("Auth: code: %1%, status: %2%, data length: %3%, additional: %4%") %
                           error.value() % status % auth->responseData().size() % auth->additionalErrorMessage())
                              .str());
        }
        report(auth);
    });
}

void NimbraCore::logOut()
{
    if (isShutDown())
        return;
    logInfo("Perform logout");
    // While this count is above zero, the session's relogin and new-session notices are ignored.
    // The weak capture lets a pending logout outlive the core.
    ++logoutsRunning_;
    auth_->logout([weak = weak_from_this()](boost::shared_ptr<instagram::AuthPerform>) {
        if (const auto core = weak.lock())
            --core->logoutsRunning_;
    });
}

void NimbraCore::authTwoFactor(const std::string& code, const AuthCallback& callback)
{
    if (refusedAfterShutdown(callback))
        return;
    logInfo("Auth: perform authTwoFactor");
    // Reporting with fullRule false means a rejected code reports NotAuthorized rather than
    // TwoFactorRequired.
    auth_->authTwoFactor(code, reportTo(callback, false));
}

void NimbraCore::authTwoFactorResend(const AuthCallback& callback)
{
    if (!refusedAfterShutdown(callback))
        auth_->authTwoFactorResend(reportTo(callback, true));
}

void NimbraCore::checkpointSelect(int choice, const AuthCallback& callback)
{
    if (!refusedAfterShutdown(callback))
        auth_->checkpointSelect(choice, reportTo(callback, true));
}

void NimbraCore::checkpointConfirm(const std::string& code, const AuthCallback& callback)
{
    if (!refusedAfterShutdown(callback))
        auth_->checkpointConfirm(code, reportTo(callback, true));
}

void NimbraCore::reloginRequired(const AuthCallback& callback)
{
    Lock lock(mutex_);
    // Each call replaces the earlier callback; onReloginRequired reads it under the same mutex.
    reloginCallback_ = callback;
}

void NimbraCore::newSessionReceived(const AuthCallback& callback)
{
    Lock lock(mutex_);
    newSessionCallback_ = callback;
}

void NimbraCore::setSessionId(const std::string& sessionId)
{
    // The session is reset before the cookie goes in. The cookie is secure, not persistent, and
    // set for the current hosts' domain and path "/".
    session_->reset();
    http::cookie session;
    session.domain(instagram::ServiceHosts::current().domain);
    session.path("/").persistent(false).secure(true).name("sessionid").value(sessionId);
    cookies_->update(session);
    auth_->sessionId(sessionId);
}

void NimbraCore::resetUserName(const std::string& userName)
{
    auth_->resetUserName(userName);
}

std::string NimbraCore::getSessionId() const
{
    return auth_->sessionId();
}

bool NimbraCore::isAuthTwoFactor() const
{
    return auth_->isAuthTwoFactor();
}

std::string NimbraCore::authTwoFactorPhone() const
{
    return auth_->authTwoFactorPhone();
}

std::string NimbraCore::authTwoFactorMessage() const
{
    return auth_->authTwoFactorMessage();
}

boost::shared_ptr<AuthToken> NimbraCore::getAuthToken() const
{
    // Each call gives a new token over the same AuthPerform.
    return boost::make_shared<AuthToken>(auth_);
}

bool NimbraCore::isCheckpointRequired() const
{
    return auth_->isCheckpointRequired();
}

std::vector<std::string> NimbraCore::checkpointData() const
{
    return auth_->checkpointData();
}

void NimbraCore::instagramChallenge(const ChallengeCallback& callback)
{
    Lock lock(mutex_);
    challengeCallback_ = callback;
}

void NimbraCore::onReloginRequired(const std::string& reason)
{
    if (logoutsRunning_ > 0)
        return;
    if (log_)
        log_->write(LogLevel::Notice, kLogTag, "relogin required, reason: " + reason);
    AuthCallback callback;
    {
        Lock lock(mutex_);
        // The callback is copied under the lock and called outside it.
        callback = reloginCallback_;
    }
    if (callback)
        callback(ApplicationContext::NotAuthorized, std::string(), std::string());
}

void NimbraCore::onNewSessionReceived(const std::string& sessionId)
{
    if (logoutsRunning_ > 0 || !auth_ || isShutDown())
        return;
    auth_->sessionId(sessionId);
    // Only the id's length is kept for the log.
    const std::size_t length = sessionId.size();
    // The id is checked at once; its state and user name go to the callback set by
    // newSessionReceived, with an empty picture address.
    auth_->checkAuth([core = shared_from_this(), length](const boost::shared_ptr<instagram::AuthPerform>& auth) {
        const AuthState state = core->authState(true);
        const std::string user = auth->userName();
        if (core->log_)
            core->log_->write(LogLevel::Notice, kLogTag,
                              boost::format("new session received, length: %1%, state: %2%, username: %3%") %
                                  length % static_cast<int>(state) % user);
        AuthCallback callback;
        {
            Lock lock(core->mutex_);
            callback = core->newSessionCallback_;
        }
        if (callback)
            callback(state, user, std::string());
    });
}

void NimbraCore::challengeReceived(const std::string& type)
{
    ChallengeCallback callback;
    {
        Lock lock(mutex_);
        // Each challenge type is reported at most once per core. A type that arrives before any
        // callback is set is not recorded, so it can still be reported later.
        if (!challengeCallback_ || reportedChallenges_.count(type))
            return;
        reportedChallenges_.insert(type);
        callback = challengeCallback_;
    }
    // After unlocking: the callback may call back into the core.
    callback(type);
}

} // namespace orvane::instagram2
