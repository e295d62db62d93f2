#pragma once
// BlendedSearch: the service's web top search for a typed text: the users,
// hashtags and places it proposes, sorted by the service's rank (hits
// without a rank last). Searches queue and run one at a time, in the order
// asked; each callback runs once, on the core's working pool, with the list
// (empty when the request failed or the answer could not be read). A
// search cancelled through its controller gets no callback.
//
//     auto search = BlendedSearch::create(core);
//     search->search("harbour views", controller, [](const std::vector<SearchResult>& hits) { ... });

#include "orvane/controller.h"
#include "orvane/http/http_records.h"
#include "orvane/log.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/function.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

namespace orvane::instagram2 {

class NimbraCore;

struct User {
    std::string id;
    std::string userName;
    std::string fullName;
    std::string profilePicUrl;
    boost::optional<bool> isPrivate;
    boost::optional<bool> isVerified;
    boost::optional<bool> followedByViewer;
};

struct Hashtag {
    std::string name;
    std::string subtitle;
    boost::optional<std::int64_t> mediaCount;
};

struct Location {
    Location(std::string id, std::string name, std::string address, std::string city, std::string subtitle,
             boost::optional<double> lat, boost::optional<double> lng);

    std::string id;
    std::string name;
    std::string address;
    std::string city;
    std::string subtitle;
    boost::optional<double> lat;
    boost::optional<double> lng;
};

// One hit: exactly the entity of its type is present.
struct SearchResult {
    enum Type : std::int32_t { User = 1, Hashtag = 2, Location = 3 };

    SearchResult(orvane::instagram2::User user, const boost::optional<std::uint64_t>& position);
    SearchResult(orvane::instagram2::Hashtag hashtag, const boost::optional<std::uint64_t>& position);
    SearchResult(orvane::instagram2::Location location, const boost::optional<std::uint64_t>& position);

    Type type;
    boost::optional<orvane::instagram2::User> user;
    boost::optional<orvane::instagram2::Hashtag> hashtag;
    boost::optional<orvane::instagram2::Location> location;
    // The service's rank of the hit.
    boost::optional<std::uint64_t> position;
};

class BlendedSearch : public boost::enable_shared_from_this<BlendedSearch> {
public:
    using Callback = boost::function<void(const std::vector<SearchResult>&)>;

    struct SearchQueueElement {
        boost::shared_ptr<Controller::Impl> controller;
        std::string query;
        Callback callback;
    };

    // Holds the core weakly: the search never keeps it alive.
    static boost::shared_ptr<BlendedSearch> create(const boost::shared_ptr<NimbraCore>& core);

    // Queues one search and returns at once; any thread. Nothing is queued
    // when the core is gone or its context is being torn down.
    void search(const std::string& query, const boost::shared_ptr<Controller::Impl>& controller,
                const Callback& callback);

    // The query as the address carries it: spaces as "+", the rest
    // percent-encoded ("a b_c+ü" gives "a+b_c%2B%C3%BC").
    static std::string encodeQuery(const std::string& query);

protected:
    explicit BlendedSearch(const boost::shared_ptr<NimbraCore>& core);

private:
    void run();
    void doOnSearchFinished(const orvane::http::HttpSimpleResponse& answer);
    void processResponse(const orvane::http::HttpSimpleResponse& answer, const Callback& callback);
    std::vector<SearchResult> searchResults(const std::string& body);
    void log(LogLevel level, const std::string& text) const;
    void log(LogLevel level, const boost::format& text) const;

    boost::weak_ptr<NimbraCore> core;
    // The head is the search in flight.
    std::list<SearchQueueElement> queue;
};

} // namespace orvane::instagram2
