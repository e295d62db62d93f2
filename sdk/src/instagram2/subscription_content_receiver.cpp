/*
 * Checks that a subscription can be fetched and reports every outcome through a caller-owned
 * result and a completion callback. start checks cancellation, authorization, id, name and type,
 * then hands off to receiveContent, which a derived receiver such as the highlights one defines.
 * Each early exit writes failed and code into the ParsingResult and queues done on the core's
 * async runner. info and result are held by reference, so the caller must keep them alive until
 * done has run. The remaining members give derived receivers logging, a request performer and
 * checked client settings.
 */
#include "orvane/instagram2/subscription_content_receiver.h"

#include "instagram2/checked_client_settings.h"
#include "orvane/instagram2/auth_token.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/subscription.h"

#include <boost/format.hpp>

namespace orvane::instagram2 {

namespace {

const char kLogTag[] = "SubscriptionContentReceiver";
// Receivers give up on a throttled service sooner than the page jobs.
const HttpRequestPerform::Settings kReceiverPerformerSettings{5, 60};

// This is a free function so the lambda in clientSettings can log while holding only a core
// pointer. The message is dropped when the core or its log is null.
void writeLog(const boost::shared_ptr<NimbraCore>& core, LogLevel level, const std::string& text)
{
    if (Log* target = core ? core->log() : nullptr)
        target->write(level, kLogTag, text);
}

} // namespace

// info and result are stored as references, so the caller owns both objects.
SubscriptionContentReceiver::SubscriptionContentReceiver(const boost::shared_ptr<NimbraCore>& core_,
                                                         const boost::shared_ptr<Controller::Impl>& controller_,
                                                         SubscripriptionInfo& info_, ParsingResult& result_,
                                                         const boost::function<void()>& done_)
    : core(core_), controller(controller_), info(info_), result(result_), done(done_)
{
}

SubscriptionContentReceiver::~SubscriptionContentReceiver() = default;

void SubscriptionContentReceiver::start()
{
    // When this returns false, membersAreFine has already reported a cancellation, or there is no
    // core to report through.
    if (!membersAreFine())
        return;
    const boost::shared_ptr<AuthToken> token = core->getAuthToken();
    // A missing token, or a token with an empty user name, ends the job as not failed with
    // Success, so the run is not counted as an error.
    if (!token || token->userName().empty()) {
        log(LogLevel::Notice, "start: can't receive content - account is not authorized");
        callProcessFinishedHandler(false, ApplicationContext::Success);
        return;
    }
    // Tag subscriptions may have an empty id because their requests use the name instead.
    if (info.id.empty() && info.type != Subscription::Tag) {
        log(LogLevel::Notice, "start: can't receive content - subscription id is empty");
        callProcessFinishedHandler(false, ApplicationContext::Success);
        return;
    }
    if (info.name.empty()) {
        log(LogLevel::Notice, "start: can't receive content - subscription name is empty");
        callProcessFinishedHandler(false, ApplicationContext::Success);
        return;
    }
    // Any other type, such as Saved, finishes as a success with no content.
    if (info.type != Subscription::User && info.type != Subscription::Tag && info.type != Subscription::Location) {
        callProcessFinishedHandler(false, ApplicationContext::Success);
        return;
    }
    receiveContent();
}

// With a null core or controller it returns false without reporting anything, because done could
// not be scheduled anyway. Every caller must stop when it returns false.
bool SubscriptionContentReceiver::membersAreFine()
{
    if (!core || !controller)
        return false;
    if (controller->isCancel()) {
        callProcessFinishedHandler(true, ApplicationContext::Cancelled);
        return false;
    }
    return true;
}

// The result fields are written before done is queued, so the callback sees them. done runs later
// through the core, not inline. Without a core or a callback the result is still set, but nobody
// is notified.
void SubscriptionContentReceiver::callProcessFinishedHandler(bool failed, ApplicationContext::ErrorCode code)
{
    result.failed = failed;
    result.code = code;
    if (core && done)
        core->runAsync(done);
}

void SubscriptionContentReceiver::log(LogLevel level, const std::string& text) const
{
    writeLog(core, level, text);
}

void SubscriptionContentReceiver::log(LogLevel level, const boost::format& text) const
{
    if (Log* target = core ? core->log() : nullptr)
        target->write(level, kLogTag, text);
}

// For example, a Tag subscription named "cats" gives "hashtag 'cats'", ready to be passed as an
// argument to a log format.
std::string SubscriptionContentReceiver::formatSubscriptionInfo() const
{
    // The name is not put through the format: a "%" in it would break it.
    const std::string quoted = " '" + info.name + "'";
    switch (info.type) {
    case Subscription::User: return "user" + quoted;
    case Subscription::Tag: return "hashtag" + quoted;
    case Subscription::Location: return "location" + quoted;
    default: return "%1%" + quoted;
    }
}

boost::shared_ptr<HttpRequestPerform> SubscriptionContentReceiver::performer() const
{
    // A fresh performer is created on each call, using this file's performer settings and the
    // receiver's controller.
    return HttpRequestPerform::create(core, kReceiverPerformerSettings, controller);
}

boost::shared_ptr<orvane::instagram::InternalSettigns> SubscriptionContentReceiver::clientSettings() const
{
    // The lambda holds its own copy of the core pointer rather than this, so the log callback does
    // not depend on the receiver.
    const boost::shared_ptr<NimbraCore> target = core;
    return checkedClientSettings(core->clientSettings(),
                                 [target](const std::string& text) { writeLog(target, LogLevel::Notice, text); });
}

} // namespace orvane::instagram2
