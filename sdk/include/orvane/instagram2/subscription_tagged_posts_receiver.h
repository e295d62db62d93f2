#pragma once
// SubscriptionTaggedPostsReceiver: the posts a user is tagged in, page by
// page after each page's end cursor, appended to result.elements marked as
// tagged posts (carousel members too). Other sources have none: the job
// ends at once with Success. A next cursor that is empty or was already
// used in this run ends the job as failed (EmptyResult).
//
//     SubscriptionTaggedPostsReceiver::create(core, controller, info, result, done)->start();

#include "orvane/http/http_records.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/subscription_content_receiver.h"

#include <boost/enable_shared_from_this.hpp>

#include <set>
#include <string>
#include <vector>

namespace boost::asio {
class coroutine;
}

namespace orvane::instagram2 {

class SubscriptionTaggedPostsReceiver final : public SubscriptionContentReceiver,
                                        public boost::enable_shared_from_this<SubscriptionTaggedPostsReceiver> {
public:
    static boost::shared_ptr<SubscriptionTaggedPostsReceiver> create(
        const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>& controller,
        SubscripriptionInfo& info, ParsingResult& result, const boost::function<void()>& done);

protected:
    SubscriptionTaggedPostsReceiver(const boost::shared_ptr<NimbraCore>& core,
                                    const boost::shared_ptr<Controller::Impl>& controller, SubscripriptionInfo& info,
                                    ParsingResult& result, const boost::function<void()>& done);
    void receiveContent() override;

private:
    using Posts = std::vector<orvane::instagram::InstagramElementDescription>;

    // The page loop; resumes after each answer was stored.
    void receiveContentImpl();
    void receiveTaggedPosts(const std::string& cursor);
    bool parseTaggedPosts();
    Posts parseTaggedPostsImpl(const std::string& body);

    boost::shared_ptr<boost::asio::coroutine> coroutine;
    orvane::http::HttpSimpleResponse lastResponse;
    std::string cursor;
    PageInfo pageInfo;
    Posts posts;
    bool parseError = false;
    // Every cursor asked for in this run: a repeated one would loop.
    std::set<std::string> usedCursors;
};

} // namespace orvane::instagram2
