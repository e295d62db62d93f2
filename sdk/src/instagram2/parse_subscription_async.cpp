/*
 * Fetches and reads one page of a subscription's media feed. start builds the request through
 * prepareRequest, and performRequest sends it. handleRequest passes a good answer to the second
 * pool, where parse fills result. endOnWorkingPool then queues done back through runAsync.
 * formatOpenSSLError renders SSL error codes as text.
 */
#include "orvane/instagram2/parse_subscription_async.h"

#include "instagram/answer_excerpt.h"
#include "orvane/instagram/feed_answers.h"
#include "orvane/instagram/feed_requests.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/page_reader.h"
#include "orvane/instagram2/subscription.h"
#include "orvane/log.h"

#include <boost/asio/ssl/error.hpp>
#include <boost/system/errc.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <openssl/err.h>

#include <stdexcept>

namespace orvane::instagram2 {

ParseSubscriptionAsyncBase::ParseSubscriptionAsyncBase(const boost::shared_ptr<NimbraCore>& core_,
                                                       const boost::shared_ptr<Controller::Impl>& controller_,
                                                       SubscripriptionInfo& info_, ParsingResult& result_,
                                                       const boost::function<void()>& done_)
    : core(core_), controller(controller_), info(info_), name(info_.name), id(info_.id), done(done_), result(result_)
{
    // A job that ends without reading an answer has failed.
    result.failed = true;
}

ParseSubscriptionAsyncBase::~ParseSubscriptionAsyncBase() = default;

void ParseSubscriptionAsyncBase::start()
{
    // An exception while preparing clears the address, so performRequest reports a failure instead
    // of sending.
    try {
        prepareRequest();
    } catch (...) {
        request.url.clear();
    }
    performRequest();
}

void ParseSubscriptionAsyncBase::performRequest()
{
    const boost::shared_ptr<ParseSubscriptionAsyncBase> self = shared_from_this();
    // With no address, done still runs, queued through runAsync, with result failed and its code
    // left as it was.
    if (request.url.empty()) {
        core->runAsync([self] {
            self->result.failed = true;
            self->done();
        });
        return;
    }
    HttpRequestPerform::create(core, controller)
        ->perform(request, [self](orvane::http::HttpSimpleResponse&& answer) { self->handleRequest(std::move(answer)); });
}

void ParseSubscriptionAsyncBase::endOnWorkingPool()
{
    const boost::shared_ptr<ParseSubscriptionAsyncBase> self = shared_from_this();
    core->runAsync([self] { self->done(); });
}

void ParseSubscriptionAsyncBase::handleRequest(orvane::http::HttpSimpleResponse&& answer)
{
    // On cancel, done runs at once and result is left untouched.
    if (controller && controller->isCancel()) {
        done();
        return;
    }
    if (!answer.error && !answer.content.empty()) {
        const boost::shared_ptr<ParseSubscriptionAsyncBase> self = shared_from_this();
        auto kept = boost::make_shared<orvane::http::HttpSimpleResponse>(std::move(answer));
        core->runOnSecondPool([self, kept] { self->parse(*kept); });
        return;
    }
    // This job's own failure, not what an earlier step left in the result.
    result.failed = true;
    result.code = ApplicationContext::PageRequestFailed;
    // An empty body without a transport error gets no_message_available, so this branch always
    // leaves an error code. done is called directly here, not queued.
    result.error = answer.error ? answer.error : make_error_code(boost::system::errc::no_message_available);
    done();
}

boost::shared_ptr<ParseSubscriptionAsync> ParseSubscriptionAsync::create(
    const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>& controller,
    SubscripriptionInfo& info, const std::string& maxId, ParsingResult& result, const boost::function<void()>& done)
{
    return boost::shared_ptr<ParseSubscriptionAsync>(
        new ParseSubscriptionAsync(core, controller, info, maxId, result, done));
}

ParseSubscriptionAsync::ParseSubscriptionAsync(const boost::shared_ptr<NimbraCore>& core,
                                               const boost::shared_ptr<Controller::Impl>& controller,
                                               SubscripriptionInfo& info, const std::string& maxId_,
                                               ParsingResult& result, const boost::function<void()>& done)
    : ParseSubscriptionAsyncBase(core, controller, info, result, done), maxId(maxId_)
{
}

namespace {

orvane::instagram::SearchPhotosType feedKind(std::int32_t type)
{
    // Types from User to Saved pass through by their number; any other value reads as OtherMedia.
    return type >= Subscription::User && type <= Subscription::Saved ? orvane::instagram::SearchPhotosType(type)
                                                                      : orvane::instagram::OtherMedia;
}

} // namespace

void ParseSubscriptionAsync::prepareRequest()
{
    // Without an id, no request is built and the job fails in performRequest.
    if (id.empty()) {
        request.url.clear();
        return;
    }
    request = orvane::instagram::makeSearchPhotosRequest(core->clientSettings(), {}, id, info.name, maxId,
                                                         feedKind(info.type));
}

void ParseSubscriptionAsync::parse(const orvane::http::HttpSimpleResponse& answer)
{
    // Cleared first so that a throw before pageInfo is assigned leaves no stale paging.
    result.pageInfo.hasPageInfo = false;
    try {
        std::vector<orvane::instagram::InstagramElementDescription> posts;
        orvane::instagram::PageInfoDescription paging;
        const bool read = orvane::instagram::parseMediaJson(answer.content, feedKind(info.type), posts, paging);
        result.failed = !read;
        // Posts are appended, so earlier pages' elements remain, and they are kept even when
        // reading failed. A failed read then throws to reach the common error handling.
        result.elements.insert(result.elements.end(), posts.begin(), posts.end());
        result.pageInfo = pageInfoFrom(paging);
        if (!read)
            throw std::runtime_error("parseMediaJson error");
    } catch (...) {
        // On any failure, the raw body is kept in result.response and an excerpt of it is logged.
        result.failed = true;
        result.code = ApplicationContext::ParseFailed;
        result.error = make_error_code(boost::system::errc::bad_message);
        result.response = answer.content;
        if (Log* log = core->log())
            log->write(LogLevel::Error, boost::format("[ParseSubscriptionAsyncBase]: can't parse response (%1%):\n%2%") %
                                            boost::current_exception_diagnostic_information() %
                                            orvane::instagram::answerExcerpt(answer));
    }
    // done runs on the working pool whether parsing succeeded or not.
    endOnWorkingPool();
}

std::string formatOpenSSLError(const boost::system::error_code& error)
{
    // Errors outside the SSL category give an empty string. Otherwise the result holds the
    // library, 0, the reason and OpenSSL's text, cut to fit 127 characters.
    if (error.category() != boost::asio::error::get_ssl_category())
        return {};
    const unsigned long code = static_cast<unsigned long>(error.value());
    char text[128] = {};
    ERR_error_string_n(code, text, sizeof text);
    // OpenSSL 3 has no function code: the middle number is 0.
    return (boost::format("%1%,%2%,%3%, %4%") % ERR_GET_LIB(code) % 0 % ERR_GET_REASON(code) % text).str();
}

} // namespace orvane::instagram2
