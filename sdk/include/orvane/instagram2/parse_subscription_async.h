#pragma once
// ParseSubscriptionAsync: one page of a source's posts from the service's
// GraphQL feed, after the cursor `maxId` (empty: the newest page). The
// posts are appended to result.elements, the paging state goes to
// result.pageInfo; result.failed is true until a page was read. A failure
// sets result.code and result.error to this job's own reason:
// PageRequestFailed with the transport or HTTP error (an answer cut short in
// transit is beast's partial_message, an empty one errc::no_message_available),
// or ParseFailed with errc::bad_message for an answer that is no feed page.
// `done` runs once, on the core's working pool.
//
//     auto job = ParseSubscriptionAsync::create(core, controller, info, endCursor, result, done);
//     job->start();

#include "orvane/controller.h"
#include "orvane/http/http_records.h"
#include "orvane/instagram2/parsing_result.h"
#include "orvane/instagram2/source_records.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <string>

namespace orvane::instagram2 {

class NimbraCore;

class ParseSubscriptionAsyncBase : public boost::enable_shared_from_this<ParseSubscriptionAsyncBase> {
public:
    virtual ~ParseSubscriptionAsyncBase();
    void start();

protected:
    ParseSubscriptionAsyncBase(const boost::shared_ptr<NimbraCore>& core,
                               const boost::shared_ptr<Controller::Impl>& controller, SubscripriptionInfo& info,
                               ParsingResult& result, const boost::function<void()>& done);
    virtual void prepareRequest() = 0;
    virtual void parse(const orvane::http::HttpSimpleResponse& answer) = 0;
    void performRequest();
    void handleRequest(orvane::http::HttpSimpleResponse&& answer);
    // Posts `done` to the core's working pool.
    void endOnWorkingPool();

    boost::shared_ptr<NimbraCore> core;
    boost::shared_ptr<Controller::Impl> controller;
    SubscripriptionInfo& info;
    const std::string name;
    const std::string id;
    orvane::http::HttpSimpleRequest request;
    boost::function<void()> done;
    ParsingResult& result;
};

class ParseSubscriptionAsync : public ParseSubscriptionAsyncBase {
public:
    static boost::shared_ptr<ParseSubscriptionAsync> create(const boost::shared_ptr<NimbraCore>& core,
                                                            const boost::shared_ptr<Controller::Impl>& controller,
                                                            SubscripriptionInfo& info, const std::string& maxId,
                                                            ParsingResult& result, const boost::function<void()>& done);

protected:
    ParseSubscriptionAsync(const boost::shared_ptr<NimbraCore>& core,
                           const boost::shared_ptr<Controller::Impl>& controller, SubscripriptionInfo& info,
                           const std::string& maxId, ParsingResult& result, const boost::function<void()>& done);
    void prepareRequest() override;
    void parse(const orvane::http::HttpSimpleResponse& answer) override;

private:
    const std::string maxId;
};

// For a TLS error: its library, function and reason numbers and OpenSSL's
// text ("20,0,134, error:..."); empty for any other error.
std::string formatOpenSSLError(const boost::system::error_code& error);

} // namespace orvane::instagram2
