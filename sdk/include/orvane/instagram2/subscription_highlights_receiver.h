#pragma once
// SubscriptionHighlightsReceiver: a user's highlight reels: the list of
// reels, then their items three reels per request, appended to
// result.elements marked as highlights, each with its reel's title as
// caption. Other sources have none: the job ends at once with Success.
//
//     SubscriptionHighlightsReceiver::create(core, controller, info, result, done)->start();

#include "orvane/http/http_records.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/subscription_content_receiver.h"

#include <boost/enable_shared_from_this.hpp>

#include <vector>

namespace boost::asio {
class coroutine;
}

namespace orvane::instagram2 {

class SubscriptionHighlightsReceiver final : public SubscriptionContentReceiver,
                                       public boost::enable_shared_from_this<SubscriptionHighlightsReceiver> {
public:
    static boost::shared_ptr<SubscriptionHighlightsReceiver> create(
        const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>& controller,
        SubscripriptionInfo& info, ParsingResult& result, const boost::function<void()>& done);

protected:
    SubscriptionHighlightsReceiver(const boost::shared_ptr<NimbraCore>& core,
                                   const boost::shared_ptr<Controller::Impl>& controller, SubscripriptionInfo& info,
                                   ParsingResult& result, const boost::function<void()>& done);
    void receiveContent() override;

private:
    using Items = std::vector<orvane::instagram::InstagramStoryElementDescription>;

    // The request sequence; resumes after each answer was stored.
    void receiveContentImpl();
    void receiveHighlightsInfo();
    bool parseHighlightsInfo();
    void receiveAllHighlights();
    void receiveNextHighlightsPack();
    void readPack();
    void fillNextIdsPack();
    Items parseHighlightsImpl(const std::string& body) const;
    // The items with the title of their reel of the pack.
    Items processParsedHighlights(const Items& items) const;
    // Sends the request; its answer goes to lastResponse, then to `resume`.
    void send(const orvane::http::HttpSimpleRequest& request, const char* failure, void (SubscriptionHighlightsReceiver::*resume)());

    boost::shared_ptr<boost::asio::coroutine> coroutine;
    orvane::http::HttpSimpleResponse lastResponse;
    std::vector<orvane::instagram::HighlightInfoDescription> reels;
    std::vector<orvane::instagram::HighlightInfoDescription> pack;
};

} // namespace orvane::instagram2
