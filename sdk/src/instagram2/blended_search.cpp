/*
 * Runs blended searches one at a time. search queues a query through the core's runAsync; run
 * sends the head query's topsearch request; doOnSearchFinished hands the parsed answer to the
 * head's callback, pops it and runs the next query. The core is held weakly, so each step first
 * checks that it still lives. The user, hashtag and place hits of an answer are merged into one
 * list ordered by the position the service gave each.
 */
#include "orvane/instagram2/blended_search.h"

#include "instagram/answer_excerpt.h"
#include "orvane/http/http_utils.h"
#include "orvane/instagram/answer_parsers.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/auth_token.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/nimbra_core.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <limits>

namespace orvane::instagram2 {

namespace {

const char kLogTag[] = "BlendedSearch";

// A hit without a position gets the largest uint64, so it sorts after every positioned hit.
std::uint64_t sortKey(const SearchResult& hit)
{
    return hit.position.value_or(std::numeric_limits<std::uint64_t>::max());
}

User userOf(const orvane::instagram::UserDescription& record)
{
    return {record.id,       record.username,   record.fullName,        record.profilePicUrl,
            record.isPrivate, record.isVerified, record.followedByViewer};
}

Hashtag hashtagOf(const orvane::instagram::TagDescription& record)
{
    return {record.name, record.subtitle, record.mediaCount};
}

Location locationOf(const orvane::instagram::PlaceDescription& record)
{
    return {record.id, record.name, record.address, record.city, record.subtitle, record.lat, record.lng};
}

} // namespace

Location::Location(std::string id_, std::string name_, std::string address_, std::string city_, std::string subtitle_,
                   boost::optional<double> lat_, boost::optional<double> lng_)
    : id(std::move(id_)),
      name(std::move(name_)),
      address(std::move(address_)),
      city(std::move(city_)),
      subtitle(std::move(subtitle_)),
      lat(lat_),
      lng(lng_)
{
}

SearchResult::SearchResult(orvane::instagram2::User user_, const boost::optional<std::uint64_t>& position_)
    : type(User), user(std::move(user_)), position(position_)
{
}

SearchResult::SearchResult(orvane::instagram2::Hashtag hashtag_, const boost::optional<std::uint64_t>& position_)
    : type(Hashtag), hashtag(std::move(hashtag_)), position(position_)
{
}

SearchResult::SearchResult(orvane::instagram2::Location location_, const boost::optional<std::uint64_t>& position_)
    : type(Location), location(std::move(location_)), position(position_)
{
}

boost::shared_ptr<BlendedSearch> BlendedSearch::create(const boost::shared_ptr<NimbraCore>& core)
{
    return boost::shared_ptr<BlendedSearch>(new BlendedSearch(core));
}

BlendedSearch::BlendedSearch(const boost::shared_ptr<NimbraCore>& core_) : core(core_) {}

void BlendedSearch::search(const std::string& query, const boost::shared_ptr<Controller::Impl>& controller,
                           const Callback& callback)
{
    // When the core is gone, the query is dropped and its callback is never called.
    const boost::shared_ptr<NimbraCore> alive = core.lock();
    if (!alive)
        return;
    const boost::shared_ptr<BlendedSearch> self = shared_from_this();
    // Only the element that makes the queue one long starts a request. If a request is in flight,
    // the size becomes 2 and the new element waits for doOnSearchFinished to call run.
    alive->runAsync([self, element = SearchQueueElement{controller, query, callback}] {
        self->queue.push_back(element);
        if (self->queue.size() == 1)
            self->run();
    });
}

// Example: "a b_c" is encoded as "a%20b_c" and then becomes "a+b_c".
std::string BlendedSearch::encodeQuery(const std::string& query)
{
    // Underscores stay as typed; only spaces become "+".
    return boost::algorithm::replace_all_copy(orvane::http::UrlEncode(query), "%20", "+");
}

void BlendedSearch::run()
{
    const boost::shared_ptr<NimbraCore> alive = core.lock();
    if (!alive)
        return;
    // Canceled heads are dropped here without their callbacks being called. A head with no
    // controller is never treated as canceled.
    while (!queue.empty() && queue.front().controller && queue.front().controller->isCancel()) {
        log(LogLevel::Info, "run: controller is canceled");
        queue.pop_front();
    }
    if (queue.empty())
        return;
    // A copy, because the answer arrives later and the queue may grow in the meantime.
    const SearchQueueElement head = queue.front();
    log(LogLevel::Info, boost::format("run: perform '%1%' blended request") % head.query);
    const std::string url = "https://" + orvane::instagram::ServiceHosts::current().webHost +
                            "/web/search/topsearch/?context=blended&query=" + encodeQuery(head.query);
    const boost::shared_ptr<BlendedSearch> self = shared_from_this();
    // The head stays in the queue while the request runs. That is what stops search from starting
    // a second request.
    HttpRequestPerform::create(alive, head.controller)
        ->perform(orvane::instagram::prepareSimpleGetPageRequest(url, alive->getAuthToken()->GetCookies()),
                  [self](orvane::http::HttpSimpleResponse&& answer) { self->doOnSearchFinished(answer); });
}

void BlendedSearch::doOnSearchFinished(const orvane::http::HttpSimpleResponse& answer)
{
    if (queue.empty())
        return;
    const SearchQueueElement head = queue.front();
    if (head.controller && head.controller->isCancel())
        log(LogLevel::Info, "doOnSearchFinished: controller is canceled");
    else
        processResponse(answer, head.callback);
    // The head is popped whether it was delivered or canceled, and then the next waiting query is
    // run.
    queue.pop_front();
    if (!queue.empty())
        run();
}

void BlendedSearch::processResponse(const orvane::http::HttpSimpleResponse& answer, const Callback& callback)
{
    // When the core is gone by the time the answer arrives, the callback is not called.
    if (!core.lock())
        return;
    if (answer.error) {
        // The answer only as status, length and a masked excerpt.
        log(LogLevel::Error, boost::format("doOnSearchFinished: blended request error: ec = %1%:%2%; content = %3%") %
                                 answer.error.category().name() % answer.error.value() %
                                 orvane::instagram::answerExcerpt(answer));
        // The caller hears the failure as an empty list rather than never.
        if (callback)
            callback({});
        return;
    }
    if (callback)
        callback(searchResults(answer.content));
}

// A parse failure is logged with an excerpt of the body and yields an empty list, the same as a
// transport error.
std::vector<SearchResult> BlendedSearch::searchResults(const std::string& body)
{
    std::vector<orvane::instagram::PlaceDescription> places;
    std::vector<orvane::instagram::UserDescription> users;
    std::vector<orvane::instagram::TagDescription> hashtags;
    try {
        orvane::instagram::parseSearhResponseJson(body, places, users, hashtags);
    } catch (...) {
        log(LogLevel::Error, boost::format("searchResults: can't parse blended response: content = %1%") %
                                 orvane::instagram::textExcerpt(body));
        return {};
    }
    std::vector<SearchResult> hits;
    hits.reserve(users.size() + hashtags.size() + places.size());
    for (const auto& user : users)
        hits.emplace_back(userOf(user), user.position);
    for (const auto& hashtag : hashtags)
        hits.emplace_back(hashtagOf(hashtag), hashtag.position);
    for (const auto& place : places)
        hits.emplace_back(locationOf(place), place.position);
    // std::sort is not stable. Hits sharing a position, or all lacking one, need not keep the
    // users, hashtags, places order they were added in.
    std::sort(hits.begin(), hits.end(),
              [](const SearchResult& a, const SearchResult& b) { return sortKey(a) < sortKey(b); });
    return hits;
}

// Logging is skipped without notice when the core is gone or has no log.
void BlendedSearch::log(LogLevel level, const std::string& text) const
{
    if (const boost::shared_ptr<NimbraCore> alive = core.lock())
        if (Log* target = alive->log())
            target->write(level, kLogTag, text);
}

void BlendedSearch::log(LogLevel level, const boost::format& text) const
{
    log(level, text.str());
}

} // namespace orvane::instagram2
