#pragma once
// SubscriptionStoriesReceiver: the stories a user, hashtag or location
// shows now, in one request, appended to result.elements marked as stories.
//
//     SubscriptionStoriesReceiver::create(core, controller, info, result, done)->start();

#include "orvane/instagram2/subscription_content_receiver.h"

#include <boost/enable_shared_from_this.hpp>

namespace orvane::instagram2 {

class SubscriptionStoriesReceiver final : public SubscriptionContentReceiver,
                                    public boost::enable_shared_from_this<SubscriptionStoriesReceiver> {
public:
    static boost::shared_ptr<SubscriptionStoriesReceiver> create(const boost::shared_ptr<NimbraCore>& core,
                                                                 const boost::shared_ptr<Controller::Impl>& controller,
                                                                 SubscripriptionInfo& info, ParsingResult& result,
                                                                 const boost::function<void()>& done);

protected:
    using SubscriptionContentReceiver::SubscriptionContentReceiver;
    void receiveContent() override;

private:
    void parse(const std::string& body);
};

} // namespace orvane::instagram2
