// Subscriptions: the registry of a library's sources.
#include "orvane/instagram2/subscriptions.h"

#include "orvane/instagram2/nimbra_core.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <locale>

namespace orvane::instagram2 {

namespace {

using Lock = boost::mutex::scoped_lock;

// Case-insensitive comparison under a copy of the global locale, so "Foo" and "foo" name the same
// source.
bool sameName(const std::string& a, const std::string& b)
{
    return boost::algorithm::iequals(a, b, std::locale());
}

} // namespace

// core_ is locked only when a source is created, so the registry itself does not keep the core
// alive.
Subscriptions::Subscriptions(const boost::shared_ptr<NimbraCore>& core) : core_(core) {}

// No duplicate check here, unlike createIfNotExist; the same source can be listed twice.
void Subscriptions::add(const SubscriptionImplPtr& source)
{
    Lock lock(lock_);
    list_.push_back(source);
}

// Returns a copy taken under the lock, so a caller can walk it while other threads add or remove.
Subscriptions::List Subscriptions::subscriptions() const
{
    Lock lock(lock_);
    return list_;
}

SubscriptionImplPtr Subscriptions::search(const std::string& name, Subscription::Type type,
                                          const SubscriptionFilter& filter) const
{
    Lock lock(lock_);
    // searchImpl takes no lock of its own; every caller holds lock_ around it.
    return searchImpl(name, type, filter);
}

// Matches an entry with an equal filter either by title and type or by query alone; the first
// match in list order wins, and null entries are skipped.
SubscriptionImplPtr Subscriptions::search(const boost::shared_ptr<Subscription>& source) const
{
    if (!source)
        return {};
    // The source's fields are read before lock_ is taken, so the lock is held only for the walk
    // over the list.
    const std::string title = source->title();
    const std::string query = source->query();
    const Subscription::Type type = source->type();
    const SubscriptionFilter filter = source->filter();
    Lock lock(lock_);
    for (const SubscriptionImplPtr& entry : list_) {
        if (!entry || entry->filter() != filter)
            continue;
        const std::string entryTitle = entry->title();
        if (!entryTitle.empty() && sameName(entryTitle, title) && entry->type() == type)
            return entry;
        const std::string entryQuery = entry->query();
        if (!entryQuery.empty() && sameName(entryQuery, query))
            return entry;
    }
    return {};
}

SubscriptionImplPtr Subscriptions::createIfNotExist(const std::string& name, Subscription::Type type,
                                                    const SubscriptionFilter& filter)
{
    Lock lock(lock_);
    // Search and insert happen under one lock, so two threads asking for the same name, type and
    // filter get the same entry.
    if (SubscriptionImplPtr found = searchImpl(name, type, filter))
        return found;
    SubscriptionImplPtr source = SubscriptionImpl::create(core_.lock());
    source->setTitle(name);
    source->setType(type);
    source->filterRef() = filter;
    list_.push_back(source);
    return source;
}

// Temporary sources are keyed by query and filter only; their title and type are left unset.
SubscriptionImplPtr Subscriptions::createTempIfNotExist(const std::string& query, const SubscriptionFilter& filter)
{
    Lock lock(lock_);
    if (SubscriptionImplPtr found = searchTempImpl(query, filter))
        return found;
    SubscriptionImplPtr source = SubscriptionImpl::create(core_.lock());
    source->setQuery(query);
    source->filterRef() = filter;
    list_.push_back(source);
    return source;
}

bool Subscriptions::remove(const boost::shared_ptr<Subscription>& source)
{
    if (!source)
        return false;
    Lock lock(lock_);
    // The source is looked up as a titled entry first, then as a temporary one; only the first
    // match is removed.
    SubscriptionImplPtr found = searchImpl(source->title(), source->type(), source->filter());
    if (!found)
        found = searchTempImpl(source->query(), source->filter());
    if (!found)
        return false;
    // find cannot reach end here, since found came from list_ under the same lock.
    list_.erase(std::find(list_.begin(), list_.end(), found));
    return true;
}

SubscriptionImplPtr Subscriptions::searchImpl(const std::string& name, Subscription::Type type,
                                              const SubscriptionFilter& filter) const
{
    // An empty name never matches, so temporary entries without a title are not found by name.
    if (name.empty())
        return {};
    for (const SubscriptionImplPtr& entry : list_)
        if (entry && sameName(entry->title(), name) && entry->type() == type && entry->filter() == filter)
            return entry;
    return {};
}

SubscriptionImplPtr Subscriptions::searchTempImpl(const std::string& query, const SubscriptionFilter& filter) const
{
    if (query.empty())
        return {};
    for (const SubscriptionImplPtr& entry : list_)
        if (entry && sameName(entry->query(), query) && entry->filter() == filter)
            return entry;
    return {};
}

} // namespace orvane::instagram2
