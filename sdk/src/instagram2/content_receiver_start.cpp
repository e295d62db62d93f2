/*
 * Builds the content receiver that matches `kind` and starts it at once. Each receiver is given
 * the same core, controller, subscription info, result and `done` callback. This function only
 * dispatches; all the fetching happens inside the receiver.
 */
#include "orvane/instagram2/content_receiver_start.h"

#include "orvane/instagram2/subscription_highlights_receiver.h"
#include "orvane/instagram2/subscription_stories_receiver.h"
#include "orvane/instagram2/subscription_tagged_posts_receiver.h"

namespace orvane::instagram2 {

void startContentReceiver(ContentKind kind, const boost::shared_ptr<NimbraCore>& core,
                          const boost::shared_ptr<Controller::Impl>& controller, SubscripriptionInfo& info,
                          ParsingResult& result, const boost::function<void()>& done)
{
    // A `kind` outside the three cases below falls through. Nothing is then started, and this
    // function does not call `done`.
    switch (kind) {
    case ContentKind::Stories:
        return SubscriptionStoriesReceiver::create(core, controller, info, result, done)->start();
    case ContentKind::Highlights:
        return SubscriptionHighlightsReceiver::create(core, controller, info, result, done)->start();
    case ContentKind::TaggedPosts:
        return SubscriptionTaggedPostsReceiver::create(core, controller, info, result, done)->start();
    }
}

} // namespace orvane::instagram2
