#pragma once
// AuthPerform: the login performer of the service's web client. It holds the
// login state (Auth) and runs the login operations on the working pool of
// the asynchronous SDK context; each returns at once and ends with one call
// of its callback, after which the caller reads the accessors: the session
// check (a GET of the root page that reads the signed-in viewer), the
// session-id and password logins, the checkpoint steps, the two-factor code
// and the logout.
//
//   auto performer = AuthPerform::create(context, session, log);
//   performer->sessionId(id);
//   performer->checkAuth([](boost::shared_ptr<AuthPerform> done) {
//       if (done->authorized()) use(done->userName());
//   });
//   performer->auth(user, password, [](boost::shared_ptr<AuthPerform> done) {
//       if (done->isAuthTwoFactor()) askForTheCode(done->authTwoFactorPhone());
//       else if (done->isCheckpointRequired()) offer(done->checkpointData());
//   });
//
// The password leaves only in the envelope sealed to the service's key; the
// credentials are wiped once no step can use them again.
//
// Operations run one at a time: one started while another runs waits in a
// FIFO until that one's callback is due (the next starts just before it, so
// a callback may start another). Accessors copy under a lock, setters apply
// at once, from any thread. A performer that no shared pointer owns throws
// boost::bad_weak_ptr from an operation; a context that is gone or being
// disposed drops the operation without a callback.
//
// A check is authorised only when its own answer succeeded and named the
// viewer. A failed answer clears the flag; the user name is emptied when the
// answer ends the session (logout JSON, redirect to the login page) or the
// viewer cannot be read, and kept otherwise (network failures, 5xx).

#include "orvane/http/http_records.h"
#include "orvane/instagram/auth.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram/login_credentials.h"
#include "orvane/log.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orvane {
class AsyncContext;
namespace http {
class HttpRequestPerform;
class HttpSessionEmulator;
} // namespace http
} // namespace orvane

namespace orvane::instagram {

class AuthPerform : public boost::enable_shared_from_this<AuthPerform> {
public:
    using Callback = boost::function<void(boost::shared_ptr<AuthPerform>)>;
    using Predicate = boost::function<bool(const orvane::http::HttpSimpleResponse&)>;

    // How long the performer waits; tests shorten them.
    struct Timings {
        std::chrono::microseconds retryDelay = std::chrono::seconds(70);
        int retryCount = 10;
        // Between the steps of a login that the service asks to repeat.
        std::chrono::microseconds reloginWait = std::chrono::seconds(5);
    };

    // Throws std::runtime_error "AsyncContext: deadlock detected" while the
    // context is being disposed.
    static boost::shared_ptr<AuthPerform> create(const boost::shared_ptr<AsyncContext>& context,
                                                 const boost::shared_ptr<orvane::http::HttpSessionEmulator>& session,
                                                 const boost::shared_ptr<Log>& log);
    static boost::shared_ptr<AuthPerform> create(const boost::shared_ptr<AsyncContext>& context,
                                                 const boost::shared_ptr<orvane::http::HttpSessionEmulator>& session,
                                                 const boost::shared_ptr<Log>& log, const Timings& timings);
    ~AuthPerform();

    // The session check: GET of the root page with the session id; without a
    // session id no request, not authorised.
    void checkAuth(const Callback& callback);

    // Session-id login: a new login state with that id, then the check.
    void auth(const std::string& sessionId, const Callback& callback);
    void auth(const std::string& sessionId, bool reset, const Callback& callback);
    // Password login: root page, login page data, the login post (the
    // password in an envelope), then by the answer the check, a two-factor
    // demand (callback) or the checkpoint page. Without reset the attempt
    // counts: the third since the last reset is refused.
    void auth(const std::string& user, const std::string& password, const Callback& callback);
    void auth(const std::string& user, const std::string& password, bool reset, const Callback& callback);
    // A password literal would otherwise pick the session-id form (const
    // char* converts to bool before std::string).
    void auth(const std::string& user, const char* password, const Callback& callback)
    {
        auth(user, std::string(password), true, callback);
    }
    // Loads the checkpoint page of the last login answer and reads its choices.
    void loadCheckpointPage(const Callback& callback);
    // Asks the service to send the security code by the choice at `index`
    // (of checkpointData()).
    void checkpointSelect(int index, const Callback& callback);
    // Sends the security code; goes on to the check, a two-factor demand, a
    // new checkpoint page or (accepted without a session) a new login.
    void checkpointConfirm(const std::string& code, const Callback& callback);
    // Sends the two-factor code; an accepted one ends in the check.
    void authTwoFactor(const std::string& code, const Callback& callback);
    // Asks for a new two-factor code; errorCode() and responseData() tell
    // whether the service said "ok".
    void authTwoFactorResend(const Callback& callback);
    // Root page, user page, logout post; then the login is forgotten locally
    // whatever the answers, errorCode() holding the logout post's outcome.
    void logout(const Callback& callback);

    // Lets a login without a usable password key post the password itself
    // (off by default: the login then fails with "no password-encryption key").
    void allowPlainPassword(bool allow);

    bool authorized() const;
    bool invalidUserName() const;
    bool isCheckpointRequired() const;
    std::vector<std::string> checkpointData() const;
    bool isAuthTwoFactor() const;
    std::string authTwoFactorPhone() const;
    std::string authTwoFactorMessage() const;
    std::string userName() const;
    std::string sessionId() const;
    // Only "sessionid", or nothing without a session.
    orvane::http::HttpCookies cookies() const;
    UserDescription userDescription() const;
    boost::system::error_code errorCode() const;
    std::string responseData() const;
    std::string additionalErrorMessage() const;

    // A new login state with that session id; the user name stays.
    void sessionId(const std::string& id);
    // Marks `name` as the signed-in user.
    void resetUserName(const std::string& name);
    // The start state: no session, no user.
    void resetAuth();

protected:
    AuthPerform(const boost::shared_ptr<AsyncContext>& context, const boost::shared_ptr<Log>& log,
                const Timings& timings);
    AuthPerform(const boost::shared_ptr<AsyncContext>& context,
                const boost::shared_ptr<orvane::http::HttpSessionEmulator>& session,
                const boost::shared_ptr<Log>& log, const Timings& timings);

    // Retrying performers that send through the session emulator.
    boost::shared_ptr<orvane::http::HttpRequestPerform> createHttpRequest(
        const boost::shared_ptr<AsyncContext>& context);
    boost::shared_ptr<orvane::http::HttpRequestPerform> createHttpRequest(
        const boost::shared_ptr<AsyncContext>& context, int retryCount);
    boost::shared_ptr<orvane::http::HttpRequestPerform> createHttpRequest(
        const boost::shared_ptr<AsyncContext>& context, int retryCount, const Predicate& predicate);

    // A line with the tag "AuthPerform"; nothing without a log.
    template <typename Message>
    void writeToLog(LogLevel level, const Message& message) const
    {
        if (log_)
            log_->write(level, "AuthPerform", message);
    }

    // Runs `operation` on the working pool once the operations before it
    // have ended; it must end with endOperation.
    void startOperation(const boost::function<void()>& operation);
    // Ends the running operation: starts the next one waiting, then calls
    // `callback` with the performer.
    void endOperation(const Callback& callback);
    // The check's steps on the working pool; a login that ends in a check
    // chains them without queueing.
    void checkAuthStep(const Callback& callback);
    void processChekingResponse(orvane::http::HttpSimpleResponse&& response, const Callback& callback);

    // The steps of the login flows, on the working pool inside a running
    // operation; each ends the operation or hands it to the next step.
    void passwordLoginStep(LoginCredentials credentials, bool reset, const Callback& callback);
    void processInitResponse(const orvane::http::HttpSimpleResponse& response, const Callback& callback);
    void processLoginPageResponse(const orvane::http::HttpSimpleResponse& response, const Callback& callback);
    void processAuthResponse(const orvane::http::HttpSimpleResponse& response, const Callback& callback);
    void loadCheckpointStep(const Callback& callback);
    void processCheckpointForm(const orvane::http::HttpSimpleResponse& response, const Callback& callback);
    // The select or confirm post built from the login state; when the
    // builder throws, its text is logged after `step` and the operation ends.
    bool checkpointRequest(const char* step, const boost::function<orvane::http::HttpSimpleRequest(const Auth&)>& build,
                           const Callback& callback, orvane::http::HttpSimpleRequest& request);
    void checkpointSelectStep(int index, const Callback& callback);
    void checkpointConfirmStep(const std::string& code, const Callback& callback);
    void processConfirmResponse(const orvane::http::HttpSimpleResponse& response, const Callback& callback);
    void reloginAfterWait(const Callback& callback);
    void authTwoFactorStep(const std::string& code, const Callback& callback);
    void authTwoFactorResendStep(const Callback& callback);
    void logoutStep(const Callback& callback);
    void finishLogout(const orvane::http::HttpSimpleResponse& response, const Callback& callback);
    // The one-shot performer of a step; empty while the context is being disposed.
    boost::shared_ptr<orvane::http::HttpRequestPerform> singleRequest(const boost::shared_ptr<AsyncContext>& context);

    boost::weak_ptr<AsyncContext> asyncContext_;
    boost::shared_ptr<orvane::http::HttpSessionEmulator> httpSession_;
    boost::shared_ptr<Log> log_;
    const std::chrono::microseconds retryDelay_;
    const int retryCount_;
    const std::chrono::microseconds reloginWait_;
    const int maxLoginAttempts_ = 2;

    // Guards the state below: read by accessors on any thread.
    mutable boost::mutex mutex_;
    Auth auth_;
    UserDescription userDescription_;
    std::string userName_;
    boost::system::error_code errorCode_;
    std::string responseData_;
    std::string additionalErrorMessage_;
    // Kept only while a checkpoint may still lead back to a login.
    LoginCredentials credentials_;
    int loginAttempts_ = 0;
    std::string lastCheckpointUrl_;
    bool allowPlainPassword_ = false;
    // The wait before a new login that a confirmed checkpoint asked for; a
    // second such wait cancels it.
    struct ReloginWait;
    std::weak_ptr<ReloginWait> pendingRelogin_;

    // Operations waiting for the running one.
    boost::mutex queueMutex_;
    bool running_ = false;
    std::deque<boost::function<void()>> waiting_;
};

} // namespace orvane::instagram
