/*
 * Downloads a user's highlight reels as a stackless coroutine that is resumed by HTTP callbacks.
 * receiveContentImpl first requests the reel list. Then receiveAllHighlights alternates with
 * receiveNextHighlightsPack and readPack, taking up to kPackSize reels per request, until the list
 * is empty or a request fails, and then the coroutine resumes to report. Each answer is stored in
 * lastResponse before the next step runs, and each step rechecks cancellation through
 * membersAreFine. Parsed items get their reel's title and are appended to result.elements as
 * highlights.
 */
#include "orvane/instagram2/subscription_highlights_receiver.h"

#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/subscription.h"
#include "orvane/instagram2/subscription_content_receiver_helper.h"

#include <boost/asio/coroutine.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>

namespace orvane::instagram2 {

namespace {

// Reels asked for in one request.
constexpr std::size_t kPackSize = 3;

} // namespace

// Construction goes through a shared_ptr because send calls shared_from_this, which requires
// shared ownership.
boost::shared_ptr<SubscriptionHighlightsReceiver> SubscriptionHighlightsReceiver::create(
    const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>& controller,
    SubscripriptionInfo& info, ParsingResult& result, const boost::function<void()>& done)
{
    return boost::shared_ptr<SubscriptionHighlightsReceiver>(
        new SubscriptionHighlightsReceiver(core, controller, info, result, done));
}

SubscriptionHighlightsReceiver::SubscriptionHighlightsReceiver(const boost::shared_ptr<NimbraCore>& core,
                                                               const boost::shared_ptr<Controller::Impl>& controller,
                                                               SubscripriptionInfo& info, ParsingResult& result,
                                                               const boost::function<void()>& done)
    : SubscriptionContentReceiver(core, controller, info, result, done),
      coroutine(boost::make_shared<boost::asio::coroutine>())
{
}

void SubscriptionHighlightsReceiver::receiveContent()
{
    // Only User subscriptions are fetched here. Any other type finishes as a success with no
    // content.
    if (info.type != Subscription::User) {
        callProcessFinishedHandler(false, ApplicationContext::Success);
        return;
    }
    log(LogLevel::Info, boost::format("start highlights receiving for %1%") % formatSubscriptionInfo());
    receiveContentImpl();
}

#include <boost/asio/yield.hpp>

void SubscriptionHighlightsReceiver::receiveContentImpl()
{
    // The coroutine's state persists between calls, so each call resumes right after the last
    // yield that ran.
    if (!coroutine || !membersAreFine())
        return;
    reenter(*coroutine)
    {
        // The yield returns from this function as soon as the request is sent. The HTTP callback
        // then calls receiveContentImpl again, and execution resumes at the check below.
        yield receiveHighlightsInfo();
        // A failed request, an empty body and an unreadable list all end the job as failed with
        // EmptyResult.
        if (lastResponse.error || !parseHighlightsInfo()) {
            callProcessFinishedHandler(true, ApplicationContext::EmptyResult);
            yield break;
        }
        if (reels.empty()) {
            log(LogLevel::Info,
                boost::format("finish highlights receiving for %1% - don't have highlights") % formatSubscriptionInfo());
            callProcessFinishedHandler(false, ApplicationContext::Success);
            yield break;
        }
        // The pack loop runs outside the coroutine and re-enters it only when reels is empty or a
        // pack request failed.
        yield receiveAllHighlights();
        // lastResponse now holds the last pack's answer. An error there fails the whole job,
        // although elements from earlier packs have already been appended to the result.
        if (lastResponse.error) {
            callProcessFinishedHandler(true, ApplicationContext::EmptyResult);
            yield break;
        }
        log(LogLevel::Info, boost::format("finish highlights receiving for %1%") % formatSubscriptionInfo());
        callProcessFinishedHandler(false, ApplicationContext::Success);
    }
}

#include <boost/asio/unyield.hpp>

void SubscriptionHighlightsReceiver::send(const orvane::http::HttpSimpleRequest& request, const char* failure,
                                          void (SubscriptionHighlightsReceiver::*resume)())
{
    // The callback captures self, which keeps the receiver alive until the answer arrives. failure
    // is a format string with %1% for the subscription and %2% for the error value. After an error
    // is logged, the answer is still stored and resume is called, so the resumed step makes the
    // decision.
    const boost::shared_ptr<SubscriptionHighlightsReceiver> self = shared_from_this();
    performer()->perform(request, [self, failure, resume](orvane::http::HttpSimpleResponse&& answer) {
        // After a cancellation nothing is resumed, and membersAreFine has already reported the
        // result.
        if (!self->membersAreFine())
            return;
        if (answer.error)
            self->log(LogLevel::Error,
                      boost::format(failure) % self->formatSubscriptionInfo() % answer.error.value());
        self->lastResponse = std::move(answer);
        ((*self).*resume)();
    });
}

void SubscriptionHighlightsReceiver::receiveHighlightsInfo()
{
    send(SubscriptionContentReceiverHelper::allHighlightsInfoRequest(info, clientSettings()),
         "receiveHighlightsInfo: can't receive highlights for %1%, error = %2%",
         &SubscriptionHighlightsReceiver::receiveContentImpl);
}

bool SubscriptionHighlightsReceiver::parseHighlightsInfo()
{
    if (lastResponse.content.empty()) {
        log(LogLevel::Error, boost::format("parseHighlightsInfo: content is empty for %1%") % formatSubscriptionInfo());
        return false;
    }
    try {
        orvane::instagram::parseHighlightsInfoJson(lastResponse.content, reels);
    } catch (...) {
        // A list that cannot be read is no empty list: the job fails.
        log(LogLevel::Error, boost::format("can't parse highlights info for %1%") % formatSubscriptionInfo());
        return false;
    }
    return true;
}

void SubscriptionHighlightsReceiver::receiveAllHighlights()
{
    // This is also called back from readPack. When reels is empty, the coroutine resumes and reads
    // lastResponse, which is the last pack's answer without an error.
    if (reels.empty())
        receiveContentImpl();
    else
        receiveNextHighlightsPack();
}

void SubscriptionHighlightsReceiver::receiveNextHighlightsPack()
{
    if (!membersAreFine())
        return;
    // Moves up to kPackSize reels from reels into pack. pack is kept so that readPack can match
    // reel ids to titles.
    fillNextIdsPack();
    std::vector<std::string> ids;
    for (const auto& reel : pack)
        ids.push_back(reel.id);
    send(SubscriptionContentReceiverHelper::nextHighlightsPackRequest(info, clientSettings(), ids),
         "receiveNextHighlightsPack: can't receive next highlights pack for %1%, error = %2%",
         &SubscriptionHighlightsReceiver::readPack);
}

void SubscriptionHighlightsReceiver::readPack()
{
    if (!membersAreFine())
        return;
    // The coroutine sees lastResponse.error and reports the failure.
    if (lastResponse.error) {
        // The reels not yet asked for are given up.
        receiveContentImpl();
        return;
    }
    // An empty body adds nothing, but the loop continues with the next pack.
    if (!lastResponse.content.empty())
        SubscriptionContentReceiverHelper::fillHighlights(
            processParsedHighlights(parseHighlightsImpl(lastResponse.content)), result.elements);
    receiveAllHighlights();
}

void SubscriptionHighlightsReceiver::fillNextIdsPack()
{
    // For example, 7 reels are sent as packs of 3, 3 and 1, and each pack replaces the previous
    // one.
    const std::size_t count = std::min(kPackSize, reels.size());
    pack.assign(reels.begin(), reels.begin() + count);
    reels.erase(reels.begin(), reels.begin() + count);
}

SubscriptionHighlightsReceiver::Items SubscriptionHighlightsReceiver::parseHighlightsImpl(const std::string& body) const
{
    Items items;
    // An unreadable pack only yields no items and the loop goes on, unlike an unreadable reel
    // list, which fails the job.
    try {
        orvane::instagram::parseStoriesJson(body, items);
    } catch (...) {
        log(LogLevel::Error, boost::format("can't parse highlights for %1%") % formatSubscriptionInfo());
        items.clear();
    }
    return items;
}

SubscriptionHighlightsReceiver::Items SubscriptionHighlightsReceiver::processParsedHighlights(const Items& items) const
{
    Items titled;
    titled.reserve(items.size());
    for (const auto& item : items) {
        titled.push_back(item);
        // An item whose reelId is not in the current pack keeps the title it got from parsing.
        const auto reel = std::find_if(pack.begin(), pack.end(), [&item](const auto& r) { return r.id == item.reelId; });
        if (reel != pack.end())
            titled.back().title = reel->title;
    }
    return titled;
}

} // namespace orvane::instagram2
