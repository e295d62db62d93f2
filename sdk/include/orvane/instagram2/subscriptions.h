#pragma once
// Subscriptions: the registry of a library's sources. It decides which
// entry is "the same source": a case-insensitive name with the same type and
// an equal filter, or, for a source not yet resolved, a case-insensitive raw
// query with an equal filter. It never writes to the database.
//
// Every operation takes the registry's lock; subscriptions() returns a
// snapshot, so iterating it is safe while other threads add and remove.

#include "orvane/instagram2/subscription_impl.h"

#include <boost/shared_ptr.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace orvane::instagram2 {

class NimbraCore;

class Subscriptions {
public:
    using List = std::vector<SubscriptionImplPtr>;

    // New sources are bound to `core`, held weakly.
    explicit Subscriptions(const boost::shared_ptr<NimbraCore>& core);

    // Appends without a duplicate check.
    void add(const SubscriptionImplPtr& source);
    // A copy of the list, in insertion order.
    List subscriptions() const;
    SubscriptionImplPtr search(const std::string& name, Subscription::Type type,
                               const SubscriptionFilter& filter) const;
    // The registry's own entry standing for `source`: same filter and the
    // same non-empty title and type, else the same non-empty raw query.
    SubscriptionImplPtr search(const boost::shared_ptr<Subscription>& source) const;
    SubscriptionImplPtr createIfNotExist(const std::string& name, Subscription::Type type,
                                         const SubscriptionFilter& filter);
    SubscriptionImplPtr createTempIfNotExist(const std::string& query, const SubscriptionFilter& filter);
    // True when an entry was removed; the others keep their order.
    bool remove(const boost::shared_ptr<Subscription>& source);

private:
    SubscriptionImplPtr searchImpl(const std::string& name, Subscription::Type type,
                                   const SubscriptionFilter& filter) const;
    SubscriptionImplPtr searchTempImpl(const std::string& query, const SubscriptionFilter& filter) const;

    mutable boost::mutex lock_;
    boost::weak_ptr<NimbraCore> core_;
    List list_;
};

} // namespace orvane::instagram2
