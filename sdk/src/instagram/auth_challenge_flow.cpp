// AuthPerform's steps after a login answer: the checkpoint select and
// confirm, the two-factor code and its resend, and the logout. Each runs as
// one operation and ends with one callback.
#include "orvane/instagram/auth_perform.h"

#include "instagram/answer_excerpt.h"
#include "orvane/AsyncContext.h"
#include "orvane/AsyncHttpRequestPerform.h"
#include "orvane/http/session_emulator.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/format.hpp>
#include <boost/thread/lock_guard.hpp>

#include <memory>

namespace orvane::instagram {

// The request is built under mutex_ so auth_ is read consistently. On a throw it logs with the
// step's prefix, ends the operation with the callback and returns false. The caller must then
// return without sending or ending the operation again.
bool AuthPerform::checkpointRequest(const char* step,
                                    const boost::function<http::HttpSimpleRequest(const Auth&)>& build,
                                    const Callback& callback, http::HttpSimpleRequest& request)
{
    try {
        boost::lock_guard<boost::mutex> lock(mutex_);
        request = build(auth_);
        return true;
    } catch (const std::exception& error) {
        // No checkpoint, or no such choice: nothing is sent.
        writeToLog(LogLevel::Error, step + std::string(error.what()));
        endOperation(callback);
        return false;
    }
}

void AuthPerform::checkpointSelect(int index, const Callback& callback)
{
    // The step gets a shared copy of this object, so the object lives until the queued step has
    // run.
    auto self = shared_from_this();
    startOperation([self, index, callback] { self->checkpointSelectStep(index, callback); });
}

void AuthPerform::checkpointSelectStep(int index, const Callback& callback)
{
    // A disposed context ends the step with no request, no endOperation and no callback.
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    http::HttpSimpleRequest request;
    if (!checkpointRequest("AuthPerform::checkpointSelect: ",
                           [index](const Auth& auth) { return auth.createChallengeSelectRequest(index); }, callback,
                           request))
        return;
    // When no performer is made this step returns without calling endOperation itself.
    const auto performer = singleRequest(context);
    if (!performer)
        return;
    writeToLog(LogLevel::Debug, "AuthPerform::checkpointSelect: select request");
    auto self = shared_from_this();
    performer->perform(request, [self, callback](http::HttpSimpleResponse&& response) {
        self->writeToLog(LogLevel::Debug, boost::format("AuthPerform::checkpointSelect: select request result: "
                                                        "%1% (%2%):\n%3%") %
                                              response.error.value() % response.error.message() %
                                              answerExcerpt(response));
        // Checked again after the answer arrives. A context disposed meanwhile leaves the state
        // unchanged and the callback uncalled.
        if (!self->asyncContext_.lock())
            return;
        bool ok = false;
        {
            boost::lock_guard<boost::mutex> lock(self->mutex_);
            // The raw answer and error are stored under the same lock as the Auth update, so
            // readers see matching data.
            self->responseData_ = response.content;
            self->errorCode_ = response.error;
            ok = self->auth_.processChallengeSelectResponse(response);
        }
        if (!ok)
            self->writeToLog(LogLevel::Notice, "AuthPerform::checkpointSelect: status not ok");
        // Whatever the status: the caller judges by errorCode and responseData.
        self->endOperation(callback);
    });
}

void AuthPerform::checkpointConfirm(const std::string& code, const Callback& callback)
{
    auto self = shared_from_this();
    startOperation([self, code, callback] { self->checkpointConfirmStep(code, callback); });
}

void AuthPerform::checkpointConfirmStep(const std::string& code, const Callback& callback)
{
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    http::HttpSimpleRequest request;
    // Capturing `code` by reference holds because checkpointRequest calls the builder before
    // returning.
    if (!checkpointRequest("AuthPerform::checkpointConfirm: ",
                           [&code](const Auth& auth) { return auth.createChallengeCodeRequest(code); }, callback,
                           request))
        return;
    const auto performer = singleRequest(context);
    if (!performer)
        return;
    // Only the lengths of the code and the csrf header are logged, never their values.
    writeToLog(LogLevel::Debug,
               boost::format("AuthPerform::checkpointConfirm: confirm request (code length: %1%, x-csrftoken length: "
                             "%2%)") %
                   code.size() % request.headers.GetHeader("x-csrftoken").size());
    auto self = shared_from_this();
    performer->perform(request, [self, callback](http::HttpSimpleResponse&& response) {
        self->processConfirmResponse(response, callback);
    });
}

void AuthPerform::processConfirmResponse(const http::HttpSimpleResponse& response, const Callback& callback)
{
    writeToLog(LogLevel::Debug, boost::format("AuthPerform::checkpointConfirm: confirm request result: %1% (%2%), "
                                              "content: %3%") %
                                    response.error.value() % response.error.message() % answerExcerpt(response));
    if (!asyncContext_.lock())
        return;
    int result = AuthResultError;
    bool relogin = false;
    bool checkpointRefused = false;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        responseData_ = response.content;
        errorCode_ = response.error;
        result = auth_.processChallengeCodeResponse(response);
        // A retry needs three things together: the code was accepted, no session id came back, and
        // complete credentials are held.
        relogin = result == AuthResultAccepted && auth_.token().getSessionId().empty() && credentials_.complete();
        checkpointRefused = auth_.checkpointRefused();
        // A refused checkpoint address clears the stored credentials, so no later relogin can use
        // them, and leaves a message for the caller.
        if (checkpointRefused) {
            additionalErrorMessage_ = "checkpoint address refused";
            credentials_.clear();
        }
    }
    // Results are tried in order: two-factor, then relogin, then error, then a new checkpoint,
    // then success. An accepted code with no session goes to relogin only when the credentials
    // allow it; otherwise it falls through to the success branch.
    if (result == AuthResultTwoFactor) {
        writeToLog(LogLevel::Notice, "AuthPerform::checkpointConfirm: two factor require");
        endOperation(callback);
    } else if (relogin) {
        writeToLog(LogLevel::Notice, "AuthPerform::checkpointConfirm: can't get session, retry with username/password");
        reloginAfterWait(callback);
    } else if (result == AuthResultError) {
        if (checkpointRefused)
            writeToLog(LogLevel::Error, "AuthPerform::auth: checkpoint address refused");
        writeToLog(LogLevel::Error, "AuthPerform::checkpointConfirm: failed");
        checkAuthStep(callback);
    } else if (result == AuthResultCheckpoint) {
        writeToLog(LogLevel::Notice, "AuthPerform::checkpointConfirm: new checkpoint");
        loadCheckpointStep(callback);
    } else {
        writeToLog(LogLevel::Info, "AuthPerform::checkpointConfirm: successful");
        checkAuthStep(callback);
    }
}

// Holds only the timer. The wait's handler owns it through a shared pointer, and pendingRelogin_
// watches it weakly.
struct AuthPerform::ReloginWait {
    explicit ReloginWait(boost::asio::io_context& io) : timer(io) {}
    boost::asio::steady_timer timer;
};

// A runtime_error from getWorkingService ends the step silently, with no callback and no
// endOperation.
void AuthPerform::reloginAfterWait(const Callback& callback)
{
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    std::shared_ptr<ReloginWait> wait;
    try {
        // The wait owns its timer: a member timer would outlive the pool's
        // I/O service when the context is disposed with a wait pending.
        wait = std::make_shared<ReloginWait>(context->getWorkingService());
    } catch (const std::runtime_error&) {
        return;
    }
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        // A second confirm within the wait: only its login starts.
        if (const auto pending = pendingRelogin_.lock())
            pending->timer.cancel();
        pendingRelogin_ = wait;
    }
    wait->timer.expires_after(reloginWait_);
    auto self = shared_from_this();
    wait->timer.async_wait([self, wait, callback](const boost::system::error_code& error) {
        if (error == boost::asio::error::operation_aborted)
            return;
        // The login is started as a new operation after the wait. The callback passed here goes to
        // passwordLoginStep, which delivers the result.
        self->startOperation([self, callback] {
            LoginCredentials credentials;
            {
                boost::lock_guard<boost::mutex> lock(self->mutex_);
                // Moved out under the lock, so the stored credentials are handed to this login
                // alone.
                credentials = std::move(self->credentials_);
            }
            self->passwordLoginStep(std::move(credentials), false, callback);
        });
    });
    // Other operations (another confirm) may run during the wait; the login
    // after it is an operation of its own.
    endOperation(Callback());
}

void AuthPerform::authTwoFactor(const std::string& code, const Callback& callback)
{
    auto self = shared_from_this();
    startOperation([self, code, callback] { self->authTwoFactorStep(code, callback); });
}

void AuthPerform::authTwoFactorStep(const std::string& code, const Callback& callback)
{
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    writeToLog(LogLevel::Debug, "perform two factor auth");
    http::HttpSimpleRequest request;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        // A request is built only while Auth awaits a second factor. Otherwise the URL stays empty
        // and the operation ends without sending. errorCode_ is cleared so an old error does not
        // outlive this attempt.
        if (auth_.isAuthTwoFactor()) {
            request = auth_.createTwoFactorRequest(code);
            errorCode_ = boost::system::error_code();
        }
    }
    if (request.url.empty()) {
        endOperation(callback);
        return;
    }
    const auto performer = singleRequest(context);
    if (!performer)
        return;
    auto self = shared_from_this();
    performer->perform(request, [self, callback](http::HttpSimpleResponse&& response) {
        AuthResult result;
        {
            boost::lock_guard<boost::mutex> lock(self->mutex_);
            result = self->auth_.processTwoFactorResponse(response);
            self->errorCode_ = response.error;
        }
        self->writeToLog(LogLevel::Debug,
                         boost::format("AuthPerform::auth: two-factor auth request result: %1% (%2%): [%3%]") %
                             response.error.value() % response.error.message() % answerExcerpt(response));
        // A non-error result is checked with checkAuthStep; an error answer is passed to
        // processAuthResponse.
        if (result != AuthResultError)
            self->checkAuthStep(callback);
        else
            self->processAuthResponse(response, callback);
    });
}

void AuthPerform::authTwoFactorResend(const Callback& callback)
{
    auto self = shared_from_this();
    startOperation([self, callback] { self->authTwoFactorResendStep(callback); });
}

void AuthPerform::authTwoFactorResendStep(const Callback& callback)
{
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    http::HttpSimpleRequest request;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (auth_.isAuthTwoFactor()) {
            request = auth_.createTwoFactorResendRequest();
            errorCode_ = boost::system::error_code();
        }
    }
    if (request.url.empty()) {
        // Nothing awaited: the callback comes on the working pool, never on
        // the caller's thread.
        endOperation(callback);
        return;
    }
    writeToLog(LogLevel::Debug, "perform two factor resend request");
    const auto performer = singleRequest(context);
    if (!performer)
        return;
    auto self = shared_from_this();
    performer->perform(request, [self, callback](http::HttpSimpleResponse&& response) {
        if (!self->asyncContext_.lock())
            return;
        bool ok = false;
        {
            // Judged by its status alone: the two-factor data and the token stay.
            boost::lock_guard<boost::mutex> lock(self->mutex_);
            self->responseData_ = response.content;
            self->errorCode_ = response.error;
            // The same status check as the checkpoint select is used, so only the answer's status
            // is judged.
            ok = self->auth_.processChallengeSelectResponse(response);
        }
        if (!ok)
            self->writeToLog(LogLevel::Error, boost::format("two factor auth error: %1% (%2%), response content: %3%") %
                                                  response.error.value() % response.error.message() %
                                                  answerExcerpt(response));
        self->endOperation(callback);
    });
}

void AuthPerform::logout(const Callback& callback)
{
    auto self = shared_from_this();
    startOperation([self, callback] { self->logoutStep(callback); });
}

void AuthPerform::logoutStep(const Callback& callback)
{
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    // One performer sends all three requests, each once.
    const auto performer = singleRequest(context);
    if (!performer)
        return;
    http::HttpSimpleRequest request;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        request = auth_.createInitRequest("");
    }
    writeToLog(LogLevel::Info, "logout: init request");
    auto self = shared_from_this();
    performer->perform(request, [self, performer, callback](http::HttpSimpleResponse&& rootPage) {
        http::HttpSimpleRequest userPage;
        {
            boost::lock_guard<boost::mutex> lock(self->mutex_);
            userPage = self->auth_.processLogoutRequestStep1(rootPage, self->userName_);
            // Cleared after the root page so an earlier operation's error is not reported for this
            // logout.
            self->errorCode_ = boost::system::error_code();
        }
        self->writeToLog(LogLevel::Info, "logout: user page request");
        performer->perform(userPage, [self, performer, callback](http::HttpSimpleResponse&& page) {
            http::HttpSimpleRequest logoutPost;
            {
                boost::lock_guard<boost::mutex> lock(self->mutex_);
                logoutPost = self->auth_.processLogoutRequestStep2(page, self->userName_);
            }
            self->writeToLog(LogLevel::Info, "logout: logout request");
            performer->perform(logoutPost, [self, callback](http::HttpSimpleResponse&& answer) {
                self->finishLogout(answer, callback);
            });
        });
    });
}

void AuthPerform::finishLogout(const http::HttpSimpleResponse& response, const Callback& callback)
{
    // Forgotten locally whatever the service saw.
    if (httpSession_)
        httpSession_->reset();
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        errorCode_ = response.error;
        // A fresh Auth drops the session and csrf tokens, the key, the checkpoint and the
        // two-factor data. Clearing the credentials keeps a pending relogin from using them.
        auth_ = Auth();
        credentials_.clear();
    }
    endOperation(callback);
}

} // namespace orvane::instagram
