// NimbraCore: the session check, a known session installed, the token of the
// fetch jobs and the session's notices. No session id, token, password or
// code reaches the log.
#include "orvane/instagram2/nimbra_core.h"

#include "orvane/http/cookie.h"
#include "orvane/http/cookie_store.h"
#include "orvane/http/session_emulator.h"
#include "orvane/instagram/auth_perform.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/auth_token.h"
#include "orvane/log.h"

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
    auth_ = instagram::AuthPerform::create(shared_from_this(), session_, log_);
}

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

void NimbraCore::checkAuth(const AuthCallback& callback)
{
    if (isShutDown()) {
        if (callback)
            callback(ApplicationContext::NotAuthorized, std::string(), std::string());
        return;
    }
    auth_->checkAuth([core = shared_from_this(), callback](const boost::shared_ptr<instagram::AuthPerform>& auth) {
        const AuthState state = core->authState(false);
        if (callback)
            callback(state, auth->userName(),
                     state == ApplicationContext::Authorized ? auth->userDescription().profilePicUrl : std::string());
    });
}

void NimbraCore::reloginRequired(const AuthCallback& callback)
{
    Lock lock(mutex_);
    reloginCallback_ = callback;
}

void NimbraCore::newSessionReceived(const AuthCallback& callback)
{
    Lock lock(mutex_);
    newSessionCallback_ = callback;
}

void NimbraCore::setSessionId(const std::string& sessionId)
{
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
    if (loggingOut_)
        return;
    if (log_)
        log_->write(LogLevel::Notice, kLogTag, "relogin required, reason: " + reason);
    AuthCallback callback;
    {
        Lock lock(mutex_);
        callback = reloginCallback_;
    }
    if (callback)
        callback(ApplicationContext::NotAuthorized, std::string(), std::string());
}

void NimbraCore::onNewSessionReceived(const std::string& sessionId)
{
    if (loggingOut_ || !auth_ || isShutDown())
        return;
    auth_->sessionId(sessionId);
    const std::size_t length = sessionId.size();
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
        if (!challengeCallback_ || reportedChallenges_.count(type))
            return;
        reportedChallenges_.insert(type);
        callback = challengeCallback_;
    }
    // After unlocking: the callback may call back into the core.
    callback(type);
}

} // namespace orvane::instagram2
