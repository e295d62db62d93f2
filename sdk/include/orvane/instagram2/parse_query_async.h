#pragma once
// ParseQueryAsync: what the user typed when adding a source ("#sunset",
// "loc:1234", "saved:name", a user name, or an address of the service) made
// into a source kind and name in `info`. Profile, hashtag and location
// addresses resolve without a request; a post address resolves to the
// post's owner through its page; any other address of the service is
// fetched and read. `result` gets failed, code and error; `done` runs once,
// on the core's working pool.
//
//     auto job = ParseQueryAsync::create(core, controller, "#sunset", info, result, done);
//     job->start();

#include "orvane/controller.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/parsing_result.h"
#include "orvane/instagram2/source_records.h"
#include "orvane/instagram2/subscription.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::http {
struct HttpSimpleResponse;
}

namespace orvane::instagram2 {

class NimbraCore;

struct ParseQueryAsyncHelper {
    // The short code of a post address on the web host ("/p/CODE"), up to
    // "/", "?" or "#"; empty when none.
    static std::string extractCodeFromQuery(const std::string& text);
};

class ParseQueryAsync : public boost::enable_shared_from_this<ParseQueryAsync> {
public:
    static boost::shared_ptr<ParseQueryAsync> create(const boost::shared_ptr<NimbraCore>& core,
                                                     const boost::shared_ptr<Controller::Impl>& controller,
                                                     const std::string& query, SubscripriptionInfo& info,
                                                     ParsingResult& result, const boost::function<void()>& done);
    void start();

private:
    ParseQueryAsync(const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>& controller,
                    const std::string& query, SubscripriptionInfo& info, ParsingResult& result,
                    const boost::function<void()>& done);
    void resolveAddress();
    void resolveTyped();
    void onPost();
    void onPage(orvane::http::HttpSimpleResponse&& answer);
    // The final step, on the working pool.
    void receiveSubscription(const std::string& name, Subscription::Type type);

    boost::shared_ptr<NimbraCore> core_;
    boost::shared_ptr<Controller::Impl> controller_;
    std::string query_;
    SubscripriptionInfo& info_;
    ParsingResult& result_;
    boost::function<void()> done_;
    orvane::instagram::InstagramElementDescription element_;
    bool mediaUpdated_ = false;
};

} // namespace orvane::instagram2
