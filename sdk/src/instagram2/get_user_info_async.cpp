/*
 * Loads a subscription source's page and fills `result_` and `info_` from the object embedded in
 * it. `start(0)` requests the page. For a location, it first loads the site's front page, then
 * requests the source page with that page as the referer. `processResponse` turns each answer into
 * a failure code or page text. `parse` runs on the core's second pool, and `done_` is always
 * posted through `core_->runAsync`. `result_` and `info_` are references held by the object, so
 * the caller must keep them alive until `done_` runs.
 */
#include "orvane/instagram2/get_user_info_async.h"

#include "instagram/answer_excerpt.h"
#include "orvane/http/http_records.h"
#include "orvane/http/http_utils.h"
#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/auth_token.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/page_reader.h"
#include "orvane/instagram2/subscription.h"
#include "orvane/log.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>

#include <atomic>

namespace orvane::instagram2 {

using orvane::instagram::ServiceHosts;

namespace {

// The reader is an atomic function pointer, so a replacement set by a test and a parse on the
// second pool never see a torn value.
std::atomic<InstagramGetUserInfoAsync::PageReader> pageReader{&parse_json_response2};

// The source's object in its page, by kind: found on the page's bytes and
// copied once.
std::string sourceObject(const std::string& page, std::int32_t type)
{
    using namespace orvane::instagram;
    // The views point into `page`. Copying the result into a `std::string` on return keeps it
    // valid after the page is gone.
    const std::string_view shared = windowSharedDataIn(page);
    const auto firstOf = [](std::string_view text, const char* key, const char* otherwise) {
        const std::string_view object = objectBehindKeyIn(text, key);
        return object.empty() ? objectBehindKeyIn(text, otherwise) : object;
    };
    // Each kind tries two keys in turn: location tries "location_info" then "location", and tag
    // tries "data" then "hashtag". Every other kind looks for "user" in the shared data, then in
    // the additional data.
    if (type == Subscription::Location)
        return std::string(firstOf(shared, "location_info", "location"));
    if (type == Subscription::Tag)
        return std::string(firstOf(shared, "data", "hashtag"));
    const std::string_view user = objectBehindKeyIn(shared, "user");
    return std::string(user.empty() ? objectBehindKeyIn(windowAdditionalDataIn(page), "user") : user);
}

} // namespace

boost::shared_ptr<InstagramGetUserInfoAsync> InstagramGetUserInfoAsync::create(
    const boost::shared_ptr<NimbraCore>& core, const boost::shared_ptr<Controller::Impl>& controller,
    SubscripriptionInfo& info, ParsingResult& result, boost::function<void()> done)
{
    return boost::shared_ptr<InstagramGetUserInfoAsync>(
        new InstagramGetUserInfoAsync(core, controller, info, result, std::move(done)));
}

InstagramGetUserInfoAsync::InstagramGetUserInfoAsync(const boost::shared_ptr<NimbraCore>& core,
                                                     const boost::shared_ptr<Controller::Impl>& controller,
                                                     SubscripriptionInfo& info, ParsingResult& result,
                                                     boost::function<void()> done)
    : core_(core), controller_(controller), info_(info), done_(std::move(done)), result_(result)
{
}

std::string InstagramGetUserInfoAsync::pageAddress(const SubscripriptionInfo& info)
{
    const std::string origin = ServiceHosts::current().webOrigin();
    // The name is URL-encoded here, unlike in `makeReferer`.
    const std::string name = orvane::http::UrlEncode(info.name);
    switch (info.type) {
    case Subscription::User:
        return origin + "/" + name + "/";
    case Subscription::Tag:
        return origin + "/explore/tags/" + name + "/";
    case Subscription::Location:
        return origin + "/explore/locations/" + name + "/";
    case Subscription::Saved:
        return origin + "/" + name + "/saved/";
    default:
        return {};
    }
}

void InstagramGetUserInfoAsync::start()
{
    start(0);
}

void InstagramGetUserInfoAsync::start(int attempt)
{
    const boost::shared_ptr<InstagramGetUserInfoAsync> self = shared_from_this();
    // `url_` is recomputed on every attempt from the current `info_`.
    url_ = pageAddress(info_);
    const auto performer = HttpRequestPerform::create(core_, controller_);
    if (attempt == 0 && info_.type == Subscription::Location) {
        // This first request for a location goes to the front page, not the source page. Its
        // answer is processed as step 0, after the referer has been switched to the front page.
        performer->perform(orvane::instagram::prepareSimpleGetPageRequest(ServiceHosts::current().webOrigin(), {},
                                                                          referer_),
                           [self](orvane::http::HttpSimpleResponse&& answer) {
                               self->referer_ = ServiceHosts::current().webOrigin();
                               self->processResponse(std::move(answer), 0);
                           });
        return;
    }
    performer->perform(orvane::instagram::prepareSimpleGetPageRequest(url_, {}, referer_),
                       [self, attempt](orvane::http::HttpSimpleResponse&& answer) {
                           // Step is attempt plus one. A direct request from `start(0)` is
                           // processed as step 1, so no further request follows. A location's
                           // second request is processed as step 2.
                           self->processResponse(std::move(answer), attempt + 1);
                       });
}

void InstagramGetUserInfoAsync::processResponse(orvane::http::HttpSimpleResponse&& answer, int step)
{
    std::string page;
    // Cancellation is checked first, so it wins even over a page that did arrive. After that come
    // 404, then content.
    if (controller_ && controller_->isCancel()) {
        result_.failed = true;
        result_.code = ApplicationContext::Cancelled;
    } else if (answer.error.value() == 404) {
        result_.failed = true;
        result_.code = ApplicationContext::NotFound;
    } else if (!answer.content.empty()) {
        result_.failed = false;
        page = std::move(answer.content);
    } else {
        result_.failed = true;
        result_.code = ApplicationContext::UnexpectedError;
    }
    // Only a successful step 0, the location front page, leads to a second request. A failed step
    // 0 ends at once with its code.
    if (step == 0 && !result_.failed) {
        referer_ = ServiceHosts::current().webOrigin();
        start(1);
        return;
    }
    processResponseImpl(page);
}

void InstagramGetUserInfoAsync::processResponseImpl(const std::string& page)
{
    const boost::shared_ptr<InstagramGetUserInfoAsync> self = shared_from_this();
    // An empty page always comes with `failed` set, because success needs content. So `done_` runs
    // with the failure code already recorded.
    if (page.empty()) {
        core_->runAsync([self] { self->done_(); });
        return;
    }
    core_->runOnSecondPool([self, page] { self->parse(page); });
}

void InstagramGetUserInfoAsync::parse(const std::string& page)
{
    parseImpl(page);
    // `checkPrivate` runs even after a parse failure. It reads whatever `info_` holds at that
    // point.
    checkPrivate();
    const boost::shared_ptr<InstagramGetUserInfoAsync> self = shared_from_this();
    core_->runAsync([self] { self->done_(); });
}

void InstagramGetUserInfoAsync::setPageReaderForTesting(PageReader reader)
{
    // Passing a null reader restores the default reader.
    pageReader = reader ? reader : &parse_json_response2;
}

void InstagramGetUserInfoAsync::parseImpl(const std::string& page)
{
    const std::string object = sourceObject(page, info_.type);
    if (object.empty()) {
        result_.failed = true;
        // The whole page is kept in `response` whenever the object cannot be found or read.
        result_.code = ApplicationContext::ParseFailed;
        result_.response = page;
        return;
    }
    try {
        pageReader.load()(object, result_.elements, result_.pageInfo, info_);
    } catch (...) {
        // A source that cannot be read is no source: no partial first page.
        result_.failed = true;
        result_.code = ApplicationContext::ParseFailed;
        result_.response = page;
        if (Log* log = core_->log())
            log->write(LogLevel::Error,
                       boost::format("[InstagramGetUserInfoAsync] can't read the page of %1% (%2%): %3%") %
                           info_.name % boost::current_exception_diagnostic_information() %
                           orvane::instagram::textExcerpt(page));
    }
}

void InstagramGetUserInfoAsync::checkPrivate()
{
    // Saved sources are always checked. A user is checked only when `isPrivate` is known and true.
    const bool privateUser = info_.type == Subscription::User && info_.isPrivate && *info_.isPrivate;
    if (info_.type != Subscription::Saved && !privateUser)
        return;
    const boost::shared_ptr<AuthToken> token = core_->getAuthToken();
    const std::string account = token ? token->userName() : std::string();
    // The signed-in account may always read its own source; names are compared ignoring case. With
    // no token the account is empty, which matches only an empty name.
    if (boost::algorithm::iequals(account, info_.name))
        return;
    // Access is denied only when `followedByViewer` is known and false. When it is unknown,
    // `privateAccessDenied` keeps its earlier value.
    if (info_.followedByViewer && !*info_.followedByViewer) {
        if (Log* log = core_->log())
            log->write(LogLevel::Notice,
                       boost::format("[InstagramGetUserInfoAsync] found private user %1%, account [%2%], "
                                     "followedByViewer: %3%") %
                           info_.name % account % 0);
        info_.privateAccessDenied = true;
    }
}

} // namespace orvane::instagram2
