#pragma once
// SearchUsers: the accounts a named user follows, for the query
// "follows:<user name>" (the prefix in any letter case), page by page: each
// page's accounts go to onUsers, then onFinished hears once whether the
// list was read to its end. Any other query ends at once with false. A
// search cancelled through its controller ends without further callbacks;
// the answers of a search replaced by a newer one are dropped.
//
//     auto users = SearchUsers::create(core);
//     users->search("follows:harbour_views", {onUsers, onFinished}, controller);
//
// Callbacks run on the core's working pool. One search at a time: start
// the next after onFinished of the previous one (or after cancelling it).

#include "orvane/controller.h"
#include "orvane/http/http_records.h"
#include "orvane/instagram/descriptions.h"
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/source_records.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include <set>
#include <string>

namespace boost::asio {
class coroutine;
}

namespace orvane::instagram2 {

class NimbraCore;

class SearchUsers : public boost::enable_shared_from_this<SearchUsers> {
public:
    struct SearchQuery {
        std::string query;
        ApplicationContext::SearchUsersCallBack callback;
    };

    static boost::shared_ptr<SearchUsers> create(const boost::shared_ptr<NimbraCore>& core);
    virtual ~SearchUsers();

    // Starts a search and returns at once; any thread. Nothing happens when
    // the core's context is being torn down.
    void search(const std::string& query, ApplicationContext::SearchUsersCallBack callback,
                boost::shared_ptr<Controller::Impl> controller);

    // One account of a list page as a source record.
    static SubscripriptionInfo accountInfo(const orvane::instagram::UserDescription& user);

protected:
    explicit SearchUsers(const boost::shared_ptr<NimbraCore>& core);

private:
    void runSearch(SearchQuery query);
    // Runs the sequence from where it last waited.
    void operator()();
    void sequence();
    void requestProfile();
    // Reads the user object on the second pool.
    void requestUserRecord();
    void requestPage();
    void readPage(const orvane::http::HttpSimpleResponse& answer);
    // Back on the working pool: on, or the end for a reader's failure.
    void resume(const std::string& failure);
    // The level-2 line, onFinished(false), the end.
    void fail(const std::string& diagnostic);
    // Posts onFinished.
    void finish(bool read);
    bool current(const boost::shared_ptr<boost::asio::coroutine>& token) const;

    boost::shared_ptr<NimbraCore> core;
    bool userFound = false;
    boost::system::error_code error;
    orvane::http::HttpCookies cookies;
    SearchQuery searchQuery;
    // Also the search's token: answers of an older coroutine are dropped.
    boost::shared_ptr<boost::asio::coroutine> coroutine;
    std::string userJson;
    SubscripriptionInfo info;
    PageInfo pageInfo;
    boost::shared_ptr<Controller::Impl> controller;
    // Every cursor asked for in this search: a repeated one would loop.
    std::set<std::string> usedCursors;
};

} // namespace orvane::instagram2
