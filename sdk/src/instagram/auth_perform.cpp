/*
 * Runs AuthPerform's operations one at a time on the async context and answers its state queries.
 * startOperation either dispatches an operation through runAsync or queues it in waiting_ while
 * another is running. Each operation has to finish with endOperation, which dispatches the next
 * queued one and then calls the caller's callback; otherwise running_ stays set and later
 * operations wait. Every HTTP step gets its performer from createHttpRequest, which wraps a
 * session request in AsyncHttpRequestRetry with the configured delay and retry count.
 * checkAuthStep closes every login by loading the root page with the session cookies and reading
 * the viewer's name, which sets the authorized flag.
 */
#include "orvane/instagram/auth_perform.h"

#include "instagram/answer_excerpt.h"
#include "instagram/request_retry.h"
#include "instagram/service_patterns.h"
#include "orvane/AsyncContext.h"
#include "orvane/AsyncHttpRequestPerform.h"
#include "orvane/ascii_case.h"
#include "orvane/http/http_utils.h"
#include "orvane/http/session_emulator.h"
#include "orvane/instagram/error_classifiers.h"
#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram/post_user_parsers.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/make_shared_helper.h"
#include "orvane/redact.h"
#include "orvane/text_utils.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/lock_guard.hpp>

#include <memory>

namespace orvane::instagram {

namespace {

// Refused answers (400, 403) of one check after which it stops retrying.
constexpr int kMaxRefusedChecks = 6;
// Number of characters of the answer body passed to trim for the log when the viewer's name cannot
// be read.
constexpr unsigned long kContentExcerptChars = 100;

// The answer ends the session: a logout JSON or a redirect to the login page.
bool sessionEnded(const http::HttpSimpleResponse& response)
{
    // The redirect test looks for the relogin marker anywhere in the Location header, ignoring
    // ASCII case.
    return isLogoutJson(response.content) ||
           asciiIContains(http::redirectLocation(response.headers), servicePatterns().reloginMarker);
}

} // namespace

// Instances live in boost::shared_ptr because every step calls shared_from_this; this form uses
// default Timings.
boost::shared_ptr<AuthPerform> AuthPerform::create(const boost::shared_ptr<AsyncContext>& context,
                                                   const boost::shared_ptr<http::HttpSessionEmulator>& session,
                                                   const boost::shared_ptr<Log>& log)
{
    return create(context, session, log, Timings());
}

boost::shared_ptr<AuthPerform> AuthPerform::create(const boost::shared_ptr<AsyncContext>& context,
                                                   const boost::shared_ptr<http::HttpSessionEmulator>& session,
                                                   const boost::shared_ptr<Log>& log, const Timings& timings)
{
    return boost::make_shared<MakeSharedHelper<AuthPerform>>(context, session, log, timings);
}

// Leaves httpSession_ empty. The reset calls skip it, and each request session is created with the
// empty pointer.
AuthPerform::AuthPerform(const boost::shared_ptr<AsyncContext>& context, const boost::shared_ptr<Log>& log,
                         const Timings& timings)
    : asyncContext_(context),
      log_(log),
      retryDelay_(timings.retryDelay),
      retryCount_(timings.retryCount),
      reloginWait_(timings.reloginWait)
{
    // Refuses a context that is being disposed, as binding a timer to it would.
    context->getWorkingService();
    writeToLog(LogLevel::Debug, "create AuthPerform");
}

AuthPerform::AuthPerform(const boost::shared_ptr<AsyncContext>& context,
                         const boost::shared_ptr<http::HttpSessionEmulator>& session,
                         const boost::shared_ptr<Log>& log, const Timings& timings)
    : asyncContext_(context),
      httpSession_(session),
      log_(log),
      retryDelay_(timings.retryDelay),
      retryCount_(timings.retryCount),
      reloginWait_(timings.reloginWait)
{
    context->getWorkingService();
    writeToLog(LogLevel::Debug, "create AuthPerform with httpSession");
}

AuthPerform::~AuthPerform() = default;

boost::shared_ptr<http::HttpRequestPerform> AuthPerform::createHttpRequest(
    const boost::shared_ptr<AsyncContext>& context)
{
    // Uses the configured retryCount_ and an empty predicate.
    return createHttpRequest(context, retryCount_, Predicate());
}

boost::shared_ptr<http::HttpRequestPerform> AuthPerform::createHttpRequest(
    const boost::shared_ptr<AsyncContext>& context, int retryCount)
{
    return createHttpRequest(context, retryCount, Predicate());
}

boost::shared_ptr<http::HttpRequestPerform> AuthPerform::createHttpRequest(
    const boost::shared_ptr<AsyncContext>& context, int retryCount, const Predicate& predicate)
{
    auto self = shared_from_this();
    // The retry wrapper calls this to obtain the request it sends. Capturing self keeps the
    // performer and its httpSession_ alive while attempts remain.
    auto factory = [self](const boost::shared_ptr<AsyncContext>& alive) -> boost::shared_ptr<http::HttpRequestPerform> {
        return AsyncHttpRequestSession::create(alive, self->httpSession_);
    };
    return AsyncHttpRequestRetry::create(context, log_, factory, retryDelay_, retryCount, predicate);
}

void AuthPerform::startOperation(const boost::function<void()>& operation)
{
    auto self = shared_from_this();
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    // Nothing runs on a disposed context: a queued operation would only hold
    // the performer for ever.
    if (!context || context->disposed())
        return;
    {
        boost::lock_guard<boost::mutex> lock(queueMutex_);
        // Only one operation runs at a time; later ones wait in arrival order until endOperation
        // takes them.
        if (running_) {
            waiting_.push_back(operation);
            return;
        }
        running_ = true;
    }
    // Dropped while the context is being disposed: nothing runs after that.
    context->runAsync([self, operation] { operation(); });
}

// The next waiting operation inherits running_ set to true and is dispatched before the callback
// runs. A callback that starts another operation therefore queues it behind those already waiting.
void AuthPerform::endOperation(const Callback& callback)
{
    boost::function<void()> next;
    {
        boost::lock_guard<boost::mutex> lock(queueMutex_);
        if (waiting_.empty()) {
            running_ = false;
        } else {
            next = std::move(waiting_.front());
            waiting_.pop_front();
        }
    }
    auto self = shared_from_this();
    if (next) {
        if (const boost::shared_ptr<AsyncContext> context = asyncContext_.lock())
            context->runAsync([self, next] { next(); });
    }
    // The callback receives this performer, and it may be empty.
    if (callback)
        callback(self);
}

void AuthPerform::checkAuth(const Callback& callback)
{
    auto self = shared_from_this();
    startOperation([self, callback] { self->checkAuthStep(callback); });
}

// Loads the web root with the stored cookies and lets processChekingResponse decide the authorized
// flag. Without cookies the flag is cleared and the operation ends without a request.
void AuthPerform::checkAuthStep(const Callback& callback)
{
    auto self = shared_from_this();
    const boost::shared_ptr<AsyncContext> context = asyncContext_.lock();
    if (!context)
        return;
    http::HttpSimpleRequest request;
    request.url = ServiceHosts::current().webOrigin() + "/";
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        // The check ends any login: no later step may send the password again.
        credentials_.clear();
        // The token's cookies are the only proof of login this check sends.
        request.cookies = auth_.token().getCookies();
        if (request.cookies.empty())
            auth_.authorized(false);
    }
    if (request.cookies.empty()) {
        endOperation(callback);
        return;
    }
    // Each check counts its own refused answers.
    auto refused = std::make_shared<int>(0);
    const Predicate predicate = [refused](const http::HttpSimpleResponse& response) {
        // The post-increment compares the old count. Bad-request answers one to six go on to the
        // session test; the seventh, with old value 6, makes the predicate false. Any answer that
        // ends the session also makes it false.
        if (isBadRequestError(response.error) && (*refused)++ >= kMaxRefusedChecks)
            return false;
        return !sessionEnded(response);
    };
    boost::shared_ptr<http::HttpRequestPerform> performer;
    try {
        performer = createHttpRequest(context, retryCount_, predicate);
    } catch (const std::runtime_error&) {
        // The context is being disposed.
        return;
    }
    performer->perform(request, [self, callback](http::HttpSimpleResponse&& response) {
        self->processChekingResponse(std::move(response), callback);
    });
}

// Keeps the previous user name only when the check failed without ending the session. The
// authorized flag still needs an answer without error and a non-empty name. For example, an error
// with userName_ "x" keeps "x" but sets authorized to false.
void AuthPerform::processChekingResponse(http::HttpSimpleResponse&& response, const Callback& callback)
{
    if (!asyncContext_.lock())
        return;
    writeToLog(LogLevel::Debug,
               boost::format("processChekingResponse: %1% (%2%)") % response.error.value() % response.error.message());
    UserDescription viewer;
    bool keepName = false;
    if (response.error) {
        writeToLog(LogLevel::Error, boost::format("processChekingResponse content: %1%") % answerExcerpt(response));
        keepName = !sessionEnded(response);
    } else {
        std::string viewerJson;
        try {
            viewerJson = extractViewerJson(response.content);
            parseUserJson(viewerJson, viewer);
        } catch (const std::exception&) {
            writeToLog(LogLevel::Notice, boost::format("processChekingResponse: parse user json failed: %1%") %
                                             boost::current_exception_diagnostic_information());
            // A partly filled description is discarded, so a parse failure reads as no user.
            viewer = UserDescription();
        }
        if (viewer.username.empty()) {
            writeToLog(LogLevel::Notice,
                       boost::format("processChekingResponse: can't obtain username, json: %1%") %
                           textExcerpt(viewerJson));
            writeToLog(LogLevel::Notice, boost::format("processChekingResponse: content: %1%") %
                                             redact(trim(response.content, kContentExcerptChars)));
        }
    }
    {
        boost::lock_guard<boost::mutex> lock(mutex_);
        errorCode_ = response.error;
        if (!keepName)
            userName_ = viewer.username;
        // The description is replaced on every path, so after an error it is empty even when the
        // name was kept.
        userDescription_ = std::move(viewer);
        auth_.authorized(!response.error && !userName_.empty());
    }
    endOperation(callback);
}

bool AuthPerform::authorized() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return auth_.authorized();
}

bool AuthPerform::invalidUserName() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return auth_.invalidUser();
}

// A checkpoint counts as required while auth_ holds a checkpoint URL.
bool AuthPerform::isCheckpointRequired() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return !auth_.checkpointUrl().empty();
}

// Returns the labels in choice order; position i is the index createChallengeSelectRequest
// expects.
std::vector<std::string> AuthPerform::checkpointData() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    std::vector<std::string> labels;
    for (const ChallengeChoice& choice : auth_.challengeChoices())
        labels.push_back(choice.label);
    return labels;
}

bool AuthPerform::isAuthTwoFactor() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return auth_.twoFactor().active;
}

std::string AuthPerform::authTwoFactorPhone() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return auth_.twoFactor().phone;
}

std::string AuthPerform::authTwoFactorMessage() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return auth_.twoFactor().message;
}

std::string AuthPerform::userName() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return userName_;
}

std::string AuthPerform::sessionId() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return auth_.token().getSessionId();
}

http::HttpCookies AuthPerform::cookies() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return auth_.token().getCookies();
}

UserDescription AuthPerform::userDescription() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return userDescription_;
}

boost::system::error_code AuthPerform::errorCode() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return errorCode_;
}

std::string AuthPerform::responseData() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return responseData_;
}

std::string AuthPerform::additionalErrorMessage() const
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    return additionalErrorMessage_;
}

// Replaces the Auth state directly, outside the operation queue, and leaves userName_ and the
// credentials as they were.
void AuthPerform::sessionId(const std::string& id)
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    auth_ = Auth(id);
}

// Marks the state authorized without a check; the cookies and token stay unchanged.
void AuthPerform::resetUserName(const std::string& name)
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    auth_.authorized(true);
    userName_ = name;
}

// Unlike sessionId(const std::string&), this also drops the user name and any stored password.
void AuthPerform::resetAuth()
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    auth_ = Auth();
    userName_.clear();
    credentials_.clear();
}

// Read when the login request is built, so a change applies to logins that reach that step
// afterwards.
void AuthPerform::allowPlainPassword(bool allow)
{
    boost::lock_guard<boost::mutex> lock(mutex_);
    allowPlainPassword_ = allow;
}

} // namespace orvane::instagram
