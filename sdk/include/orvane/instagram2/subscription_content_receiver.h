#pragma once
// SubscriptionContentReceiver: what the three extra-content jobs of a parse
// process share (a source's stories, a user's highlight reels, the posts a
// user is tagged in): the job's inputs, the start checks, the single end
// with a result code, the log and a request performer per request.
//
//     auto job = SubscriptionStoriesReceiver::create(core, controller, info, result, done);
//     job->start();   // done runs once, on the core's working pool
//
// Posts are appended to result.elements as each answer is read, so a job
// that fails can leave the posts of its earlier answers there. Everything
// runs on the core's working pool; a pending answer keeps the job alive.

#include "orvane/controller.h"
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/parsing_result.h"
#include "orvane/instagram2/source_records.h"
#include "orvane/log.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::instagram {
class InternalSettigns;
}

namespace orvane::instagram2 {

class HttpRequestPerform;
class NimbraCore;

class SubscriptionContentReceiver {
public:
    // The start checks, then receiveContent, or the job's end.
    void start();

protected:
    SubscriptionContentReceiver(const boost::shared_ptr<NimbraCore>& core,
                                const boost::shared_ptr<Controller::Impl>& controller, SubscripriptionInfo& info,
                                ParsingResult& result, const boost::function<void()>& done);
    // Each receiver is made and destroyed as its own type.
    ~SubscriptionContentReceiver();

    virtual void receiveContent() = 0;

    // False without core or controller; false, after ending the job as
    // Cancelled, when the controller is cancelled.
    bool membersAreFine();
    // Sets result.failed and result.code, then posts done to the working pool.
    void callProcessFinishedHandler(bool failed, ApplicationContext::ErrorCode code);
    void log(LogLevel level, const std::string& text) const;
    void log(LogLevel level, const boost::format& text) const;
    // "user 'name'", "hashtag 'name'", "location 'name'".
    std::string formatSubscriptionInfo() const;
    // A new performer for one request: 5 re-sends, 60-second window.
    boost::shared_ptr<HttpRequestPerform> performer() const;
    // The core's client settings as the builders may use them: a query
    // parameter that is not one name=value pair gives way to the built-in
    // one, with a warning in the log.
    boost::shared_ptr<orvane::instagram::InternalSettigns> clientSettings() const;

    boost::shared_ptr<NimbraCore> core;
    boost::shared_ptr<Controller::Impl> controller;
    SubscripriptionInfo& info;
    ParsingResult& result;
    boost::function<void()> done;
};

} // namespace orvane::instagram2
