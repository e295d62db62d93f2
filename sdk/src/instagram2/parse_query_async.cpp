/*
 * Resolves a user's query into a subscription name and type without blocking. start trims the
 * query and presets failure. An address then goes through the URL parsers, a post-code lookup or a
 * page fetch, while other text is read by its prefix. Every path ends in receiveSubscription,
 * which writes info_, clears the failure for a non-empty name and calls done_. Callbacks capture
 * shared_from_this, so an instance must be owned by the pointer create returns.
 */
#include "orvane/instagram2/parse_query_async.h"

#include "ORVRegexImpl.h"
#include "orvane/http/http_records.h"
#include "orvane/instagram/request_templates.h"
#include "orvane/instagram/service_hosts.h"
#include "orvane/instagram2/fetch_helpers.h"
#include "orvane/instagram2/http_request_perform.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/update_media_info_async.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/replace.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <array>
#include <utility>

namespace orvane::instagram2 {

using orvane::instagram::ServiceHosts;

std::string ParseQueryAsyncHelper::extractCodeFromQuery(const std::string& text)
{
    static const std::string pattern =
        boost::algorithm::replace_all_copy(ServiceHosts::current().webHost, ".", "\\.") + R"(\/p\/([^\/?#]+))";
    return SearchRegexOpt(text, pattern, 1).value_or(std::string());
}

boost::shared_ptr<ParseQueryAsync> ParseQueryAsync::create(const boost::shared_ptr<NimbraCore>& core,
                                                           const boost::shared_ptr<Controller::Impl>& controller,
                                                           const std::string& query, SubscripriptionInfo& info,
                                                           ParsingResult& result, const boost::function<void()>& done)
{
    return boost::shared_ptr<ParseQueryAsync>(new ParseQueryAsync(core, controller, query, info, result, done));
}

ParseQueryAsync::ParseQueryAsync(const boost::shared_ptr<NimbraCore>& core,
                                 const boost::shared_ptr<Controller::Impl>& controller, const std::string& query,
                                 SubscripriptionInfo& info, ParsingResult& result, const boost::function<void()>& done)
    : core_(core), controller_(controller), query_(query), info_(info), result_(result), done_(done)
{
}

void ParseQueryAsync::start()
{
    boost::algorithm::trim_if(query_, boost::algorithm::is_any_of(" \t\n\r"));
    // Failure and UnexpectedError are set first, so any path that ends without a name reports
    // them.
    result_.failed = true;
    result_.code = ApplicationContext::UnexpectedError;
    info_.type = Subscription::Unresolved;
    info_.name.clear();
    // A query counts as an address when it holds a scheme or the service domain anywhere, not only
    // at its start.
    const bool address = query_.find("http://") != std::string::npos ||
                         query_.find("https://") != std::string::npos ||
                         query_.find(ServiceHosts::current().domain) != std::string::npos;
    if (address)
        resolveAddress();
    else
        resolveTyped();
}

void ParseQueryAsync::resolveAddress()
{
    const std::array<std::pair<std::string (*)(const std::string&), Subscription::Type>, 3> parsers = {{
        {&parseUserNameFromUrl, Subscription::User},
        {&parseTagFromUrl, Subscription::Tag},
        {&parseLocationFromUrl, Subscription::Location},
    }};
    // The parsers are tried in this order and the first non-empty name wins.
    for (const auto& [parser, type] : parsers) {
        const std::string name = parser(query_);
        if (!name.empty()) {
            receiveSubscription(name, type);
            return;
        }
    }
    // A missing scheme is added so the pattern match and the request see a full address.
    if (!boost::algorithm::starts_with(query_, "http://") && !boost::algorithm::starts_with(query_, "https://"))
        query_.insert(0, "https://");
    const std::string code = ParseQueryAsyncHelper::extractCodeFromQuery(query_);
    const boost::shared_ptr<ParseQueryAsync> self = shared_from_this();
    // A post address resolves to the post's owner; onPost runs once the media info is read.
    if (!code.empty()) {
        element_.shortcode = code;
        UpdateMediaInfoAsync::create(core_, controller_, element_, mediaUpdated_, true, [self] { self->onPost(); })
            ->start();
        return;
    }
    // Only an address of the service itself is fetched.
    std::string path;
    // An address that fails checkUrlAndHost is never fetched and ends as ParseFailed with no name.
    if (!checkUrlAndHost(query_, path)) {
        result_.code = ApplicationContext::ParseFailed;
        result_.error = {};
        receiveSubscription({}, Subscription::Unresolved);
        return;
    }
    HttpRequestPerform::create(core_, controller_)
        ->perform(orvane::instagram::prepareSimpleGetPageRequest(query_, {}),
                  [self](orvane::http::HttpSimpleResponse&& answer) { self->onPage(std::move(answer)); });
}

void ParseQueryAsync::resolveTyped()
{
    const std::array<std::pair<const char*, Subscription::Type>, 3> prefixes = {{
        {"#", Subscription::Tag},
        {"loc:", Subscription::Location},
        {"saved:", Subscription::Saved},
    }};
    // '#cats' gives Tag cats and 'loc:123' gives Location 123. Text with no prefix is taken as a
    // user name.
    for (const auto& [prefix, type] : prefixes) {
        if (boost::algorithm::starts_with(query_, prefix)) {
            receiveSubscription(query_.substr(std::string(prefix).size()), type);
            return;
        }
    }
    receiveSubscription(query_, Subscription::User);
}

void ParseQueryAsync::onPost()
{
    // The post is kept only when its owner is known; with no owner, the preset failure stands.
    if (!element_.ownerUsername.empty())
        result_.elements.push_back(element_);
    receiveSubscription(element_.ownerUsername, Subscription::User);
}

void ParseQueryAsync::onPage(orvane::http::HttpSimpleResponse&& answer)
{
    std::string name;
    Subscription::Type type = Subscription::Unresolved;
    // A transport error or empty body ends as PageRequestFailed with the transport's error. A body
    // holding no user name ends as ParseFailed.
    if (!answer.error && !answer.content.empty()) {
        name = parseUserName(answer.content, type);
        if (name.empty()) {
            result_.code = ApplicationContext::ParseFailed;
            result_.failed = true;
            result_.error = {};
        }
    } else {
        result_.code = ApplicationContext::PageRequestFailed;
        result_.failed = true;
        result_.error = answer.error;
    }
    receiveSubscription(name, type);
}

void ParseQueryAsync::receiveSubscription(const std::string& name, Subscription::Type type)
{
    const boost::shared_ptr<ParseQueryAsync> self = shared_from_this();
    // The name is normalized before the empty test. A name that normalizes to empty leaves the
    // result failed with the code set earlier.
    core_->runAsync([self, name, type] {
        self->info_.name = normalizeSubscriptionName(name);
        self->info_.type = type;
        if (!self->info_.name.empty()) {
            self->result_.failed = false;
            self->result_.code = ApplicationContext::Success;
            self->result_.error = {};
        }
        self->done_();
    });
}

} // namespace orvane::instagram2
