// AuthPerform's password and session-id logins and the way from a login
// answer to the checkpoint page. Answer bodies reach the log only as an
// excerpt with secrets masked.
#include "orvane/instagram/auth_perform.h"

#include "instagram/answer_excerpt.h"
#include "orvane/AsyncContext.h"
#include "orvane/AsyncHttpRequestPerform.h"
#include "orvane/ascii_case.h"
#include "orvane/http/session_emulator.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/redact.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

namespace orvane::instagram {

// Builds a performer with a retry count of 0, so the request gets a single attempt. A
// std::runtime_error from creation becomes a null pointer, and each caller returns at once when it
// gets one.
boost::shared_ptr<http::HttpRequestPerform> AuthPerform::singleRequest(const boost::shared_ptr<AsyncContext>& context)
{
    try {
        return createHttpRequest(context, 0);
    } catch (const std::runtime_error&) {
        // The context is being disposed: the operation ends silently.
        return {};
    }
}

void AuthPerform::auth(const std::string& sessionId, const Callback& callback)
{
    auth(sessionId, true, callback);
}

// Starts a session-id login. The HTTP session is reset here on the caller's thread. A queued
// operation then swaps in a fresh Auth built from the id and goes straight to the check, which
// decides whether the id still works.
void AuthPerform::auth(const std::string& sessionId, bool reset, const Callback& callback)
{
    writeToLog(LogLevel::Debug, "perform auth with session");
    auto self = shared_from_this();
    // With the context gone nothing is queued and the callback never runs.
    if (!asyncContext_.lock())
        return;
    if (reset && httpSession_)
        httpSession_->reset();
    startOperation([self, sessionId, callback] {
        {
            boost::lock_guard<boost::mutex> lock(self->mutex_);
            // Clearing credentials_ leaves nothing for the checkpoint form's password retry to
            // pick up.
            self->auth_ = Auth(sessionId);
            self->credentials_.clear();
        }
        self->checkAuthStep(callback);
    });
}

void AuthPerform::auth(const std::string& user, const std::string& password, const Callback& callback)
{
    auth(user, password, true, callback);
}

void AuthPerform::auth(const std::string& user, const std::string& password, bool reset, const Callback& callback)
{
    writeToLog(LogLevel::Debug, boost::format("AuthPerform::auth: auth with login/password (%1%)") %
                                    (reset ? "reset settion" : "use session"));
    auto self = shared_from_this();
    if (!asyncContext_.lock())
        return;
    // The task owns the only copy; it moves it on to the performer.
    auto credentials = std::make_shared<LoginCredentials>(user, password);
    startOperation([self, credentials, reset, callback] {
        self->passwordLoginStep(std::move(*credentials), reset, callback);
    });
}

// Checks the attempt budget and the password, stores the credentials for the later steps, then
// sends the init request. The chain continues through processInitResponse,
// processLoginPageResponse and processAuthResponse, each started by the previous answer. auth
// calls it with reset true; processCheckpointForm's retry calls it with reset false.
void AuthPerform::passwordLoginStep(LoginCredentials credentials, bool reset, const Callback& callback)
{
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    std::string referer;
    const char* refused = nullptr;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        if (reset) {
            // Replaced here, not on the caller's thread: an operation still
            // running keeps the state it works on.
            auth_ = Auth();
            loginAttempts_ = 0;
        } else {
            // Each retry counts. With maxLoginAttempts_ of 2, a fresh login sets 0, the first two
            // retries reach 1 and 2, and the third retry, at 3, is refused.
            ++loginAttempts_;
        }
        additionalErrorMessage_.clear();
        if (loginAttempts_ > maxLoginAttempts_)
            refused = "AuthPerform::auth: max login retry count reached";
        else if (credentials.password().empty())
            refused = "AuthPerform::auth: empty password";
        if (refused) {
            credentials_.clear();
        } else {
            credentials_ = std::move(credentials);
            // A retry sends the checkpoint page that led back here as the referer of the init
            // request; a fresh login sends none.
            referer = reset ? std::string() : lastCheckpointUrl_;
        }
    }
    if (refused) {
        writeToLog(LogLevel::Error, refused);
        // The refused credentials were never moved into credentials_, so the local copy is wiped
        // too.
        credentials.clear();
        endOperation(callback);
        return;
    }
    if (reset && httpSession_)
        httpSession_->reset();
    boost::shared_ptr<http::HttpRequestPerform> performer;
    try {
        // Uses retryCount_ attempts. A std::runtime_error means the context is being disposed, and
        // the step ends without a callback.
        performer = createHttpRequest(context);
    } catch (const std::runtime_error&) {
        return;
    }
    http::HttpSimpleRequest request;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        request = auth_.createInitRequest(referer);
    }
    writeToLog(LogLevel::Debug, "AuthPerform::auth: init request");
    auto self = shared_from_this();
    performer->perform(request, [self, callback](http::HttpSimpleResponse&& response) {
        self->processInitResponse(response, callback);
    });
}

void AuthPerform::processInitResponse(const http::HttpSimpleResponse& response, const Callback& callback)
{
    http::HttpSimpleRequest request;
    {
        // Whatever the answer: a root page that never came leaves the key,
        // csrf token and rollout hash as they were.
        boost::lock_guard<boost::mutex> lock(mutex_);
        request = auth_.createLoginPageRequest(response);
    }
    // The request is built before the context is checked, so auth_ takes in the answer even when
    // the chain stops here.
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    boost::shared_ptr<http::HttpRequestPerform> performer;
    try {
        performer = createHttpRequest(context);
    } catch (const std::runtime_error&) {
        return;
    }
    auto self = shared_from_this();
    performer->perform(request, [self, callback](http::HttpSimpleResponse&& answer) {
        self->processLoginPageResponse(answer, callback);
    });
}

void AuthPerform::processLoginPageResponse(const http::HttpSimpleResponse& response, const Callback& callback)
{
    writeToLog(LogLevel::Debug, boost::format("AuthPerform::auth: init request result: %1% (%2%)") %
                                    response.error.value() % response.error.message());
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    http::HttpSimpleRequest request;
    std::string failure;
    std::string plainBecause;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        // The page and its error are stored first, so errorCode() and responseData() describe it
        // if building the login request fails. On success the error code is then cleared.
        responseData_ = response.content;
        errorCode_ = response.error;
        try {
            request = auth_.createAuthRequest(response, credentials_.user(), credentials_.password(),
                                              allowPlainPassword_ ? &plainBecause : nullptr);
            errorCode_ = boost::system::error_code();
        } catch (const std::exception& error) {
            failure = error.what();
            additionalErrorMessage_ = failure;
            // A failed login request drops the password so no later step can send it.
            credentials_.clear();
        }
    }
    if (!failure.empty()) {
        writeToLog(LogLevel::Error, failure);
        endOperation(callback);
        return;
    }
    if (!plainBecause.empty())
        writeToLog(LogLevel::Notice, "AuthPerform::auth: password sent without envelope: " + plainBecause);
    // Makes one attempt only, so the password is posted once per login attempt. A null performer
    // means the context is being disposed.
    const auto performer = singleRequest(context);
    if (!performer)
        return;
    writeToLog(LogLevel::Debug, "AuthPerform::auth: auth request");
    auto self = shared_from_this();
    performer->perform(request, [self, callback](http::HttpSimpleResponse&& answer) {
        self->processAuthResponse(answer, callback);
    });
}

void AuthPerform::processAuthResponse(const http::HttpSimpleResponse& response, const Callback& callback)
{
    writeToLog(LogLevel::Debug, boost::format("AuthPerform::processAuthResponse: auth request result: %1%: [%2%]") %
                                    response.error % answerExcerpt(response));
    if (!asyncContext_.lock())
        return;
    AuthResult result;
    bool checkpointRefused = false;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        responseData_ = response.content;
        errorCode_ = response.error;
        // The switch below acts on the result outside the lock because the next steps take mutex_
        // themselves, and boost::mutex is not recursive.
        result = auth_.processAuthResponse(response);
        checkpointRefused = auth_.checkpointRefused();
        if (checkpointRefused) {
            additionalErrorMessage_ = "checkpoint address refused";
            credentials_.clear();
        }
    }
    switch (result) {
    // The operation ends here; the caller reads isAuthTwoFactor() and the related getters.
    case AuthResultTwoFactor:
        writeToLog(LogLevel::Debug, "AuthPerform::auth: two factor required");
        endOperation(callback);
        return;
    case AuthResultCheckpoint:
        // Called inline, not through startOperation, so the same operation goes on and no queued
        // one runs in between.
        loadCheckpointStep(callback);
        return;
    case AuthResultError:
        if (checkpointRefused)
            writeToLog(LogLevel::Error, "AuthPerform::auth: checkpoint address refused");
        writeToLog(LogLevel::Debug, "AuthPerform::auth: error");
        // A refused login ends in the check, whose outcome the caller gets.
        [[fallthrough]];
    case AuthResultAccepted:
        writeToLog(LogLevel::Debug, "AuthPerform::auth: normal");
        checkAuthStep(callback);
        return;
    }
}

void AuthPerform::loadCheckpointPage(const Callback& callback)
{
    auto self = shared_from_this();
    startOperation([self, callback] { self->loadCheckpointStep(callback); });
}

// Shared by the login chain and loadCheckpointPage. It fetches the checkpoint page in a single
// attempt and hands the answer to processCheckpointForm.
void AuthPerform::loadCheckpointStep(const Callback& callback)
{
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    std::string url;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        url = auth_.checkpointUrl();
        // Remembered for a password retry, which sends it as the init request's referer. An empty
        // URL leaves the previous one in place.
        if (!url.empty())
            lastCheckpointUrl_ = url;
    }
    if (url.empty()) {
        writeToLog(LogLevel::Error, "AuthPerform::loadCheckpointPage: no checkpoint");
        endOperation(callback);
        return;
    }
    const auto performer = singleRequest(context);
    if (!performer)
        return;
    // The session emulator adds the session's cookies.
    const http::HttpSimpleRequest request = prepareSimpleGetPageRequest(url, http::HttpCookies());
    writeToLog(LogLevel::Debug, "checkpoint required:");
    auto self = shared_from_this();
    performer->perform(request, [self, callback](http::HttpSimpleResponse&& response) {
        self->writeToLog(LogLevel::Notice,
                         boost::format("checkpoint content: %1%:[\n%2%\n]") % response.error % answerExcerpt(response));
        self->processCheckpointForm(response, callback);
    });
}

// Reads the challenge choices from the page. When there are none and the page turned out to be the
// login page, the stored credentials are reused in a counted retry. In every other case the
// operation ends.
void AuthPerform::processCheckpointForm(const http::HttpSimpleResponse& response, const Callback& callback)
{
    if (!asyncContext_.lock())
        return;
    bool empty = false;
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        auth_.processChallengeResponse(response);
        empty = auth_.challengeChoices().empty();
    }
    if (empty) {
        writeToLog(LogLevel::Error, boost::format("AuthPerform::processCheckpointForm: empty challenge choice, url: %1%") %
                                        redact(response.url));
        // An ASCII case-insensitive prefix test on the answer's URL against the login path of the
        // current web origin.
        if (asciiIStartsWith(response.url, ServiceHosts::current().webOrigin() + "/accounts/login/")) {
            writeToLog(LogLevel::Notice, "AuthPerform::processCheckpointForm: retry with username/password");
            LoginCredentials credentials;
            {
                boost::lock_guard<boost::mutex> lock(mutex_);
                // Moved out under the lock; passwordLoginStep stores them back, or wipes them if
                // it refuses.
                credentials = std::move(credentials_);
            }
            // Runs inline within the same operation. Reset false counts the attempt and keeps the
            // current Auth and HTTP session, so repeated login redirects stop at
            // maxLoginAttempts_.
            passwordLoginStep(std::move(credentials), false, callback);
            return;
        }
    }
    endOperation(callback);
}

} // namespace orvane::instagram
