/*
 * Lists the accounts a user follows, for a query of the form "FOLLOWS:name". The work runs as a
 * boost.asio stackless coroutine in sequence(). Each step starts one asynchronous request and
 * yields, and the request's callback calls operator() to re-enter after that yield. The steps are:
 * fetch the profile page, parse the user record on the second pool, then read pages of the
 * following list until no next page is left. Each callback keeps the coroutine pointer that was
 * current when it was issued, and runSearch and the failure paths replace or reset that pointer,
 * so answers of a replaced or stopped search are ignored. Results reach the caller through onUsers
 * once per page, and onFinished reports the end.
 */
#include "orvane/instagram2/search_users.h"

#include "instagram2/checked_client_settings.h"
#include "orvane/http/http_utils.h"
#include "orvane/instagram/answer_parsers.h"
#include "orvane/instagram/feed_requests.h"
#include "orvane/instagram/page_extractors.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/auth_token.h"
#include "orvane/instagram2/fetch_helpers.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/page_reader.h"
#include "orvane/instagram2/subscription.h"
#include "orvane/log.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/asio/coroutine.hpp>
#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <cctype>
#include <locale>
#include <vector>

namespace orvane::instagram2 {

namespace {

const char kLogTag[] = "SearchUsers";
const char kPrefix[] = "FOLLOWS:";
// Eight: sizeof counts the terminating NUL, which is subtracted.
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
// Accounts asked for per page of the list.
constexpr int kPageSize = 24;

// The prefix check ignores case, so "follows:abc" passes; it uppercases each of the first eight
// characters with the global locale.
bool hasFollowsPrefix(const std::string& query)
{
    if (query.size() < kPrefixLength)
        return false;
    const std::locale locale;
    for (std::size_t i = 0; i < kPrefixLength; ++i)
        if (std::toupper(query[i], locale) != kPrefix[i])
            return false;
    return true;
}

// The second piece of the query split at every ":"; "" when none.
std::string userNameOf(const std::string& query)
{
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, query, boost::algorithm::is_any_of(":"), boost::algorithm::token_compress_off);
    // With no ':' there is only one piece, e.g. "FOLLOWS:abc:x" gives "abc" and "FOLLOWS" gives
    // "".
    return pieces.size() > 1 ? pieces[1] : std::string();
}

// Nothing is written when the core is null or has no log.
void writeLog(const boost::shared_ptr<NimbraCore>& core, LogLevel level, const std::string& text)
{
    if (Log* target = core ? core->log() : nullptr)
        target->write(level, kLogTag, text);
}

} // namespace

// Owned by a shared_ptr because search and every request take shared_from_this to keep the object
// alive until their callbacks run.
boost::shared_ptr<SearchUsers> SearchUsers::create(const boost::shared_ptr<NimbraCore>& core)
{
    return boost::shared_ptr<SearchUsers>(new SearchUsers(core));
}

SearchUsers::SearchUsers(const boost::shared_ptr<NimbraCore>& core_) : core(core_) {}

SearchUsers::~SearchUsers() = default;

// With no core the callback is never called. The controller is assigned inside the posted task, so
// it changes on the same pool that runs the search.
void SearchUsers::search(const std::string& query, ApplicationContext::SearchUsersCallBack callback,
                         boost::shared_ptr<Controller::Impl> controller_)
{
    if (!core)
        return;
    const boost::shared_ptr<SearchUsers> self = shared_from_this();
    core->runAsync([self, query = SearchQuery{query, std::move(callback)}, controller_] {
        self->controller = controller_;
        self->runSearch(query);
    });
}

// privateAccessDenied is set only for a private account whose followedByViewer is known and false;
// an unknown followedByViewer leaves it false.
SubscripriptionInfo SearchUsers::accountInfo(const orvane::instagram::UserDescription& user)
{
    SubscripriptionInfo account;
    account.name = user.username;
    account.fullName = user.fullName;
    account.profilePicUrl = user.profilePicUrl;
    account.type = 0;
    account.isPrivate = user.isPrivate;
    account.followedByViewer = user.followedByViewer;
    account.mediaCount = user.mediaCount;
    account.privateAccessDenied =
        user.isPrivate.value_or(false) && user.followedByViewer && !*user.followedByViewer;
    return account;
}

// A search cancelled before it starts returns without calling onFinished. The state is reset here
// so that nothing carries over from an earlier query on the same object.
void SearchUsers::runSearch(SearchQuery query)
{
    if (controller && controller->isCancel())
        return;
    // A new coroutine is also a new token: answers of the search this one
    // replaces are dropped.
    coroutine = boost::make_shared<boost::asio::coroutine>();
    searchQuery = std::move(query);
    userFound = false;
    pageInfo = PageInfo();
    usedCursors.clear();
    (*this)();
}

// Every callback returns here. After a cancel the coroutine is dropped without calling onFinished,
// and later callbacks then fail the token check.
void SearchUsers::operator()()
{
    if (!coroutine)
        return;
    if (controller && controller->isCancel()) {
        coroutine.reset();
        return;
    }
    try {
        sequence();
    } catch (...) {
        fail(boost::current_exception_diagnostic_information());
        return;
    }
    // An exception leaves the coroutine ended too.
    if (coroutine && coroutine->is_complete())
        coroutine.reset();
}

// A null token never matches, so a callback that arrives after the coroutine was reset does
// nothing.
bool SearchUsers::current(const boost::shared_ptr<boost::asio::coroutine>& token) const
{
    return token && token == coroutine;
}

// onFinished is posted to the core's pool, not called in place, so it never runs inside the
// coroutine body.
void SearchUsers::finish(bool read)
{
    if (const auto onFinished = searchQuery.callback.onFinished)
        core->runAsync([onFinished, read] { onFinished(read); });
}

#include <boost/asio/yield.hpp>

// A yield returns from this function as soon as the request it names has been started; the next
// operator() resumes after it.
void SearchUsers::sequence()
{
    reenter(*coroutine)
    {
        error = boost::system::error_code();
        if (!hasFollowsPrefix(searchQuery.query)) {
            finish(false);
            yield break;
        }
        if (!userFound) {
            yield requestProfile();
        }
        if (!userFound) {
            finish(false);
            yield break;
        }
        yield requestUserRecord();
        // The paging flags are forced to true so the loop runs at least once and asks for the
        // first page with an empty cursor.
        pageInfo.hasPageInfo = true;
        pageInfo.hasNextPage = true;
        while (!error && pageInfo.hasPageInfo && pageInfo.hasNextPage) {
            yield requestPage();
            // A cursor that is empty or met before would ask for page one, or
            // the same pages, for ever.
            if (!error && pageInfo.hasPageInfo && pageInfo.hasNextPage &&
                (pageInfo.endCursor.empty() || !usedCursors.insert(pageInfo.endCursor).second)) {
                writeLog(core, LogLevel::Notice,
                         (boost::format("the next page of %1% has no new cursor") % info.name).str());
                finish(false);
                yield break;
            }
        }
        // Reports success only when the last page arrived without an error and had paging data.
        finish(!error && pageInfo.hasPageInfo);
    }
}

#include <boost/asio/unyield.hpp>

void SearchUsers::requestProfile()
{
    const std::string url = "https://" + orvane::instagram::ServiceHosts::current().webHost + "/" +
                            orvane::http::UrlEncode(userNameOf(searchQuery.query)) + "/";
    cookies = core->getAuthToken()->GetCookies();
    const boost::shared_ptr<SearchUsers> self = shared_from_this();
    const boost::shared_ptr<boost::asio::coroutine> token = coroutine;
    HttpRequestPerform::create(core, controller)
        ->perform(orvane::instagram::prepareSimpleGetPageRequest(url, cookies),
                  [self, token](orvane::http::HttpSimpleResponse&& answer) {
                      if (!self->current(token))
                          return;
                      self->error = answer.error;
                      if (!answer.error) {
                          orvane::http::MergeCookies(self->cookies, answer.cookies);
                          const std::string user =
                              orvane::instagram::extractUserJson(orvane::instagram::extractGraphqlJson(answer.content));
                          if (!user.empty()) {
                              self->userJson = user;
                              self->userFound = true;
                          }
                      }
                      (*self)();
                  });
}

// The JSON is parsed on the second pool and the result is applied on the core's pool only after
// the token check. If the task cannot be posted, the coroutine is reset and the search ends
// without onFinished.
void SearchUsers::requestUserRecord()
{
    const boost::shared_ptr<SearchUsers> self = shared_from_this();
    const boost::shared_ptr<boost::asio::coroutine> token = coroutine;
    const std::string json = userJson;
    const std::string name = userNameOf(searchQuery.query);
    const bool posted = core->runOnSecondPool([self, token, json, name] {
        auto read = boost::make_shared<SubscripriptionInfo>();
        read->type = Subscription::User;
        // The reader does not name a user: the list's referer needs the name.
        read->name = name;
        std::string failure;
        try {
            std::vector<orvane::instagram::InstagramElementDescription> posts;
            PageInfo page;
            // Only the account record is kept; the parsed posts and paging are discarded.
            parse_json_response2(json, posts, page, *read);
        } catch (...) {
            failure = boost::current_exception_diagnostic_information();
        }
        self->core->runAsync([self, token, read, failure] {
            if (!self->current(token))
                return;
            self->info = *read;
            self->resume(failure);
        });
    });
    if (!posted)
        coroutine.reset();
}

// The cursor is pageInfo.endCursor, which is empty for the first page. Requests use the maximum
// retry count with a moderate duration.
void SearchUsers::requestPage()
{
    const std::string referer = makeReferer(info);
    const boost::shared_ptr<NimbraCore> target = core;
    const auto settings = checkedClientSettings(
        core->clientSettings(), [target](const std::string& text) { writeLog(target, LogLevel::Notice, text); });
    const orvane::http::HttpSimpleRequest request = orvane::instagram::searchUsersMakeRequest(
        settings, cookies, referer, info.id, pageInfo.endCursor, kPageSize, orvane::instagram::Following);
    const boost::shared_ptr<SearchUsers> self = shared_from_this();
    const boost::shared_ptr<boost::asio::coroutine> token = coroutine;
    HttpRequestPerform::create(core, {HttpRequestPerform::MaxRetryCount, HttpRequestPerform::ModerateDuration},
                               controller)
        ->perform(request, [self, token](orvane::http::HttpSimpleResponse&& answer) {
            if (!self->current(token))
                return;
            self->readPage(answer);
        });
}

// pageInfo is reset first so that an error or a cancel never leaves the previous page's cursor to
// drive the loop. On error, the resumed loop sees error and finishes with false; on cancel,
// operator() drops the coroutine.
void SearchUsers::readPage(const orvane::http::HttpSimpleResponse& answer)
{
    pageInfo = PageInfo();
    error = answer.error;
    if (error || (controller && controller->isCancel())) {
        (*this)();
        return;
    }
    orvane::http::MergeCookies(cookies, answer.cookies);
    const boost::shared_ptr<SearchUsers> self = shared_from_this();
    const boost::shared_ptr<boost::asio::coroutine> token = coroutine;
    const auto body = boost::make_shared<std::string>(answer.content);
    // As with the user record, if posting to the second pool fails the coroutine is reset and no
    // onFinished follows.
    const bool posted = core->runOnSecondPool([self, token, body] {
        auto accounts = boost::make_shared<std::vector<SubscripriptionInfo>>();
        auto page = boost::make_shared<PageInfo>();
        std::string failure;
        try {
            orvane::instagram::PageInfoDescription paging;
            std::vector<orvane::instagram::UserDescription> users;
            orvane::instagram::searchUsersParseJson(*body, orvane::instagram::Following, paging, users);
            *page = pageInfoFrom(paging);
            for (const auto& user : users)
                accounts->push_back(accountInfo(user));
        } catch (...) {
            failure = boost::current_exception_diagnostic_information();
        }
        // The search's state is written on the working pool only, after the
        // token check: a newer search may own it by now.
        self->core->runAsync([self, token, accounts, page, failure] {
            if (!self->current(token))
                return;
            self->pageInfo = *page;
            // A cancelled search hears nothing more.
            const bool cancelled = self->controller && self->controller->isCancel();
            if (failure.empty() && !cancelled && self->searchQuery.callback.onUsers)
                self->searchQuery.callback.onUsers(*accounts);
            self->resume(failure);
        });
    });
    if (!posted)
        coroutine.reset();
}

// A parse failure during a cancel just stops quietly; any other failure is logged and reported.
void SearchUsers::resume(const std::string& failure)
{
    if (failure.empty())
        (*this)();
    else if (controller && controller->isCancel())
        coroutine.reset();
    else
        fail(failure);
}

// Logs the failure, reports onFinished(false), then ends the coroutine so that pending callbacks
// are ignored.
void SearchUsers::fail(const std::string& diagnostic)
{
    writeLog(core, LogLevel::Error,
             (boost::format("unexpected exception for %1%: %2%") % searchQuery.query % diagnostic).str());
    finish(false);
    coroutine.reset();
}

} // namespace orvane::instagram2
