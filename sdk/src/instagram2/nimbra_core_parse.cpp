// NimbraCore: the parse processes it starts, the admission gate's size and
// the searches.
#include "orvane/instagram2/blended_search.h"
#include "orvane/instagram2/instagram_parse_process.h"
#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/parse_process_controller.h"
#include "orvane/instagram2/search_users.h"
#include "orvane/instagram2/subscription.h"
#include "orvane/log.h"

#include <boost/format.hpp>

namespace orvane::instagram2 {

Controller NimbraCore::parse(const std::string& query, const SubscriptionFilter& filter,
                             const ApplicationContext::LoadUserCallback& callback)
{
    // The process queues its own start, so this returns at once with a controller for the run.
    return InstagramParseProcess::perform(shared_from_this(), query, filter, callback)->getController();
}

Controller NimbraCore::update(const boost::shared_ptr<Subscription>& source,
                              const ApplicationContext::LoadUserCallback& callback)
{
    // A null source logs an empty query.
    if (orvane::Log* sdkLog = log())
        sdkLog->write(LogLevel::Info, (boost::format("update for subscription %1%;") % (source ? source->query() : ""))
                                          .str());
    // The stored-source form: the process looks up the stored instance instead of taking a query
    // and filter.
    return InstagramParseProcess::perform(shared_from_this(), source, callback)->getController();
}

Controller NimbraCore::username(const std::string& query,
                                const boost::function<void(const std::string&, bool)>& callback)
{
    // Runs a process that only resolves the name; the callback gets the name and the private flag.
    return InstagramParseProcess::username(shared_from_this(), query, callback)->getController();
}

Controller NimbraCore::blendedSearch(const std::string& query,
                                     const boost::function<void(const std::vector<SearchResult>&)>& callback)
{
    const boost::shared_ptr<Controller::Impl> controller = Controller::createImpl();
    boost::shared_ptr<BlendedSearch> searcher;
    {
        boost::mutex::scoped_lock lock(mutex_);
        // One BlendedSearch is made on first use, and the core keeps it for every later search.
        if (!blendedSearch_)
            blendedSearch_ = BlendedSearch::create(shared_from_this());
        searcher = blendedSearch_;
    }
    // Called outside the lock, so the search can call back into the core.
    searcher->search(query, controller, callback);
    return Controller(controller);
}

Controller NimbraCore::searchUsers(const std::string& query, const ApplicationContext::SearchUsersCallBack& callback)
{
    const boost::shared_ptr<Controller::Impl> controller = Controller::createImpl();
    boost::shared_ptr<SearchUsers> searcher;
    {
        boost::mutex::scoped_lock lock(mutex_);
        // The core keeps only a weak reference. The searcher lives while something else holds it,
        // and a new one is made once it has gone.
        searcher = searchUsers_.lock();
        if (!searcher) {
            searcher = SearchUsers::create(shared_from_this());
            searchUsers_ = searcher;
        }
    }
    searcher->search(query, callback, controller);
    return Controller(controller);
}

int NimbraCore::getSimultaneousProcessCount() const
{
    const auto gate = parseProcessController();
    // Returns -1 when the core has no admission gate.
    return gate ? gate->processCount() : -1;
}

void NimbraCore::setSimultaneousProcessCount(int count)
{
    // Without a gate the count is not set and no error is reported.
    if (const auto gate = parseProcessController())
        gate->setProcessCount(count);
}

} // namespace orvane::instagram2
