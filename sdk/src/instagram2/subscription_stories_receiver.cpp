/*
 * Fetches a subscription's stories with one asynchronous request and turns the answer into result
 * elements. receiveContent sends the request built by the helper. The reply callback ends the run
 * as failed on a transport error and otherwise hands the body to parse. parse fails the run with
 * EmptyResult on an empty or unreadable body, and otherwise fills result.elements and finishes
 * with Success.
 */
#include "orvane/instagram2/subscription_stories_receiver.h"

#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/subscription_content_receiver_helper.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

namespace orvane::instagram2 {

boost::shared_ptr<SubscriptionStoriesReceiver> SubscriptionStoriesReceiver::create(
    const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>& controller,
    SubscripriptionInfo& info, ParsingResult& result, const boost::function<void()>& done)
{
    // The receiver is owned by a shared_ptr from the start, which shared_from_this in
    // receiveContent requires.
    return boost::shared_ptr<SubscriptionStoriesReceiver>(
        new SubscriptionStoriesReceiver(core, controller, info, result, done));
}

void SubscriptionStoriesReceiver::receiveContent()
{
    log(LogLevel::Info, boost::format("start stories receiving for %1%") % formatSubscriptionInfo());
    // The callback holds this pointer, so the receiver stays alive after receiveContent returns
    // until the reply has been handled.
    const boost::shared_ptr<SubscriptionStoriesReceiver> self = shared_from_this();
    performer()->perform(SubscriptionContentReceiverHelper::storiesRequest(info, clientSettings()),
                         [self](orvane::http::HttpSimpleResponse&& answer) {
                             // When membersAreFine fails, the reply is dropped and no finish
                             // handler is called for this run.
                             if (!self->membersAreFine())
                                 return;
                             if (answer.error) {
                                 self->log(LogLevel::Error,
                                           boost::format("receiveContent: can't receive stories for %1%, error = %2%") %
                                               self->formatSubscriptionInfo() % answer.error.value());
                                 self->callProcessFinishedHandler(true, ApplicationContext::EmptyResult);
                                 return;
                             }
                             self->parse(answer.content);
                         });
}

void SubscriptionStoriesReceiver::parse(const std::string& body)
{
    if (body.empty()) {
        log(LogLevel::Error, boost::format("parse: content is empty for %1%") % formatSubscriptionInfo());
        callProcessFinishedHandler(true, ApplicationContext::EmptyResult);
        return;
    }
    std::vector<orvane::instagram::InstagramStoryElementDescription> items;
    try {
        orvane::instagram::parseStoriesJson(body, items);
    } catch (...) {
        // An answer that cannot be read is no list of stories: a run that
        // reads no page of posts must not count it as success.
        log(LogLevel::Error, boost::format("can't parse stories for %1%") % formatSubscriptionInfo());
        callProcessFinishedHandler(true, ApplicationContext::EmptyResult);
        return;
    }
    // Success is reported even when the answer lists no stories and nothing is added.
    SubscriptionContentReceiverHelper::fillStories(items, result.elements);
    callProcessFinishedHandler(false, ApplicationContext::Success);
    log(LogLevel::Info, boost::format("finish stories receiving for %1%") % formatSubscriptionInfo());
}

} // namespace orvane::instagram2
