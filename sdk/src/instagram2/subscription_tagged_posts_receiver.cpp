/*
 * Collects the posts a user is tagged in, page by page, with a stackless coroutine driven by
 * asynchronous replies. receiveContent finishes non-user subscriptions at once and otherwise
 * enters receiveContentImpl. Each pass there sends one request for the page after cursor and
 * yields. The reply callback stores the answer in lastResponse and re-enters the coroutine just
 * after that yield. The coroutine then parses the page, appends its posts to result.elements and
 * follows pageInfo.endCursor, until an empty or last page gives Success, or an error, missing
 * paging data, an empty cursor or a repeated cursor gives EmptyResult.
 */
#include "orvane/instagram2/subscription_tagged_posts_receiver.h"

#include "instagram/answer_excerpt.h"
#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/page_reader.h"
#include "orvane/instagram2/subscription.h"
#include "orvane/instagram2/subscription_content_receiver_helper.h"

#include <boost/asio/coroutine.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <stdexcept>

namespace orvane::instagram2 {

boost::shared_ptr<SubscriptionTaggedPostsReceiver> SubscriptionTaggedPostsReceiver::create(
    const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>& controller,
    SubscripriptionInfo& info, ParsingResult& result, const boost::function<void()>& done)
{
    return boost::shared_ptr<SubscriptionTaggedPostsReceiver>(
        new SubscriptionTaggedPostsReceiver(core, controller, info, result, done));
}

// The coroutine is made here, so receiveContentImpl's null check passes for every receiver built
// this way; it is never reset, so one receiver runs one paging loop.
SubscriptionTaggedPostsReceiver::SubscriptionTaggedPostsReceiver(const boost::shared_ptr<NimbraCore>& core,
                                                                 const boost::shared_ptr<Controller::Impl>& controller,
                                                                 SubscripriptionInfo& info, ParsingResult& result,
                                                                 const boost::function<void()>& done)
    : SubscriptionContentReceiver(core, controller, info, result, done),
      coroutine(boost::make_shared<boost::asio::coroutine>())
{
}

void SubscriptionTaggedPostsReceiver::receiveContent()
{
    // Only User subscriptions are asked for tagged posts; any other type finishes as Success with
    // nothing added.
    if (info.type != Subscription::User) {
        callProcessFinishedHandler(false, ApplicationContext::Success);
        return;
    }
    log(LogLevel::Info, boost::format("start tagged posts receiving for %1%") % formatSubscriptionInfo());
    receiveContentImpl();
}

#include <boost/asio/yield.hpp>

void SubscriptionTaggedPostsReceiver::receiveContentImpl()
{
    // Called first from receiveContent and then from each reply callback; after a yield break the
    // coroutine is complete and re-entering it runs nothing.
    if (!coroutine || !membersAreFine())
        return;
    reenter(*coroutine)
    {
        for (;;) {
            // receiveTaggedPosts only starts the request, so control leaves here; it comes back
            // when the callback calls receiveContentImpl with lastResponse filled.
            yield receiveTaggedPosts(cursor);
            // parseTaggedPosts returns false only for an empty body, while parseError marks
            // unreadable JSON; pages appended on earlier passes stay in result.elements although
            // the run is reported as failed.
            if (lastResponse.error || !parseTaggedPosts() || parseError) {
                callProcessFinishedHandler(true, ApplicationContext::EmptyResult);
                yield break;
            }
            // An empty page ends the run as Success, including a first page with no tagged posts
            // at all.
            if (posts.empty()) {
                log(LogLevel::Info, boost::format("finish tagged posts receiving for %1% - don't have tagged posts") %
                                        formatSubscriptionInfo());
                callProcessFinishedHandler(false, ApplicationContext::Success);
                yield break;
            }
            SubscriptionContentReceiverHelper::fillTaggedPosts(posts, result.elements);
            posts.clear();
            // The posts of this page are already kept, but without paging data the run cannot go
            // on and counts as failed.
            if (!pageInfo.hasPageInfo) {
                log(LogLevel::Notice,
                    boost::format("pageInfo is invalid. finish tagged posts receiving for %1%") % formatSubscriptionInfo());
                callProcessFinishedHandler(true, ApplicationContext::EmptyResult);
                yield break;
            }
            if (!pageInfo.hasNextPage) {
                log(LogLevel::Info, boost::format("finish tagged posts receiving for %1%") % formatSubscriptionInfo());
                callProcessFinishedHandler(false, ApplicationContext::Success);
                yield break;
            }
            cursor = pageInfo.endCursor;
            if (cursor.empty()) {
                log(LogLevel::Notice,
                    boost::format("maxId is empty. finish tagged posts receiving for %1%") % formatSubscriptionInfo());
                callProcessFinishedHandler(true, ApplicationContext::EmptyResult);
                yield break;
            }
            // A cursor met before would ask for the same pages again, for ever.
            if (!usedCursors.insert(cursor).second) {
                log(LogLevel::Notice, boost::format("maxId repeats. finish tagged posts receiving for %1%") %
                                          formatSubscriptionInfo());
                callProcessFinishedHandler(true, ApplicationContext::EmptyResult);
                yield break;
            }
        }
    }
}

#include <boost/asio/unyield.hpp>

void SubscriptionTaggedPostsReceiver::receiveTaggedPosts(const std::string& after)
{
    const boost::shared_ptr<SubscriptionTaggedPostsReceiver> self = shared_from_this();
    // The callback stores the answer even after a transport error, so the coroutine sees
    // lastResponse.error and ends the run.
    performer()->perform(SubscriptionContentReceiverHelper::taggedPostsRequest(info, clientSettings(), after),
                         [self](orvane::http::HttpSimpleResponse&& answer) {
                             if (!self->membersAreFine())
                                 return;
                             if (answer.error)
                                 self->log(LogLevel::Error,
                                           boost::format("receiveTaggedPosts: can't receive tagged posts for %1%, "
                                                         "error = %2%") %
                                               self->formatSubscriptionInfo() % answer.error.value());
                             self->lastResponse = std::move(answer);
                             self->receiveContentImpl();
                         });
}

bool SubscriptionTaggedPostsReceiver::parseTaggedPosts()
{
    // An empty body leaves posts and pageInfo as the last page set them; the caller stops on the
    // false result.
    if (lastResponse.content.empty()) {
        log(LogLevel::Error, boost::format("parseTaggedPosts: content is empty for %1%") % formatSubscriptionInfo());
        return false;
    }
    posts = parseTaggedPostsImpl(lastResponse.content);
    return true;
}

// Returns the page's posts, or an empty list with parseError set; pageInfo changes only after a
// successful read.
SubscriptionTaggedPostsReceiver::Posts SubscriptionTaggedPostsReceiver::parseTaggedPostsImpl(const std::string& body)
{
    // Cleared first, so a failed read leaves hasPageInfo false rather than the previous page's
    // value.
    pageInfo.hasPageInfo = false;
    Posts read;
    orvane::instagram::PageInfoDescription paging;
    try {
        // A false result is turned into an exception, so both kinds of failure share the single
        // logging path below.
        parseError = !orvane::instagram::parseMediaJson(body, orvane::instagram::TaggedPosts, read, paging);
        if (parseError)
            throw std::runtime_error("parseMediaJson error");
    } catch (...) {
        parseError = true;
        // The answer only as status, length and a masked excerpt.
        log(LogLevel::Error, boost::format("can't parse tagged posts for %1% (%2%):\n%3%") % formatSubscriptionInfo() %
                                 boost::current_exception_diagnostic_information() %
                                 orvane::instagram::answerExcerpt(lastResponse));
        return {};
    }
    pageInfo = pageInfoFrom(paging);
    return read;
}

} // namespace orvane::instagram2
