// NimbraCore: removing and filtering sources, the daily download limit with
// its counter, the download depth and the undownloaded-photo queue.
#include "orvane/instagram2/nimbra_core.h"

#include "orvane/datetime.h"
#include "orvane/instagram2/database.h"
#include "orvane/instagram2/subscriptions.h"
#include "orvane/log.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

namespace orvane::instagram2 {

namespace {

using Lock = boost::mutex::scoped_lock;
using TimePoint = NimbraCore::TimePoint;

// Tag for the message written when the counter is initialised.
constexpr char kLogTag[] = "NimbraCore";

// The local midnight of the day that holds `time`.
TimePoint dayStart(const TimePoint& time)
{
    // Going through time_t maps every time within one local day to the same TimePoint, and the
    // counter's equality checks below rely on this.
    return std::chrono::system_clock::from_time_t(startOfDay(std::chrono::system_clock::to_time_t(time)));
}

// Negative values and values at or above kNoLimit all become kNoLimit. For example, a depth of -1
// is stored as kNoLimit, while 0 is kept as 0.
int limitValue(int value)
{
    return value >= 0 && value < NimbraCore::kNoLimit ? value : NimbraCore::kNoLimit;
}

} // namespace

// The database row is removed before the in-memory list. A database failure is only logged, so the
// source still leaves the list.
void NimbraCore::remove(const boost::shared_ptr<Subscription>& source)
{
    if (!source || isShutDown())
        return;
    const boost::shared_ptr<Subscriptions> users = getUsers();
    // The caller's object may be a different instance, so search finds the stored one that the
    // database holds.
    const SubscriptionImplPtr stored = users->search(source);
    try {
        getDb()->removeSubscription(stored);
    } catch (...) {
        logError("remove subscription: database error: " + boost::current_exception_diagnostic_information());
    }
    users->remove(source);
}

void NimbraCore::updateSubscriptionFilters(const boost::shared_ptr<Subscription>& source,
                                           const SubscriptionFilter& filter)
{
    if (!source || isShutDown())
        return;
    const SubscriptionImplPtr stored = getUsers()->search(source);
    if (!stored)
        return;
    // The filter is changed in place first, so it holds in memory even when the write below fails.
    stored->filterRef() = filter;
    try {
        // addSubscription writes the whole stored source again, with its new filter.
        getDb()->addSubscription(stored);
    } catch (...) {
        logError("updateSubscriptionFilters: database error: " + boost::current_exception_diagnostic_information());
    }
}

void NimbraCore::setDailyDownloadPostsLimit(int limit)
{
    Lock lock(mutex_);
    dailyDownloadPostsLimit_ = limitValue(limit);
}

int NimbraCore::getDailyDownloadPostsLimit() const
{
    Lock lock(mutex_);
    return dailyDownloadPostsLimit_;
}

void NimbraCore::setDownloadDepth(int depth)
{
    Lock lock(mutex_);
    downloadDepth_ = limitValue(depth);
}

int NimbraCore::getDownloadDepth() const
{
    Lock lock(mutex_);
    return downloadDepth_;
}

void NimbraCore::setClock(const Clock& clock)
{
    Lock lock(mutex_);
    clock_ = clock;
}

TimePoint NimbraCore::now() const
{
    // Without a set clock the system clock is used; setClock makes the day arithmetic run against
    // another time source.
    return clock_ ? clock_() : std::chrono::system_clock::now();
}

int NimbraCore::getDailyDownloadPostsCount() const
{
    Lock lock(mutex_);
    // Returns -1 when no counter has been initialised, which is distinct from a count of 0.
    if (!dailyCounter_)
        return -1;
    // The stored day rolls over only in registerDownloadEvent, so a counter last touched yesterday
    // reads 0 today without being changed.
    return dailyCounter_->dayStart == dayStart(now()) ? static_cast<int>(dailyCounter_->count) : 0;
}

// Compares the current counter with the given earlier day and count and builds the calls to make.
// Each call captures a copy of its callback and value, so it can run after the mutex is released.
// Example: earlier (yesterday 15:00, 7) and counter now (today, 0) queue both dayChanged(today)
// and countChanged(0).
std::vector<boost::function<void()>> NimbraCore::counterChangesLocked(const TimePoint& day,
                                                                     unsigned long count) const
{
    std::vector<boost::function<void()>> calls;
    if (!dailyCounter_)
        return calls;
    const TimePoint newDay = dailyCounter_->dayStart;
    const unsigned long newCount = dailyCounter_->count;
    if (newDay != dayStart(day) && dayChanged_)
        calls.push_back([f = dayChanged_, newDay] { f(newDay); });
    if (newCount != count && countChanged_)
        calls.push_back([f = countChanged_, newCount] { f(newCount); });
    return calls;
}

void NimbraCore::initDailyEventsCounter(const TimePoint& start, unsigned long count, const DayChanged& dayChanged,
                                        const CountChanged& countChanged)
{
    std::vector<boost::function<void()>> calls;
    {
        Lock lock(mutex_);
        // A second initialisation is ignored, including its callbacks; resetDailyEventsCounter
        // must be called first.
        if (dailyCounter_)
            return;
        if (log_)
            log_->write(LogLevel::Info, kLogTag, boost::format("Info: %1%, %2%") % formatDateTime(start) % count);
        TimePoint day = start;
        unsigned long n = count;
        const TimePoint today = now();
        // A counter of an earlier day is not carried over.
        if (dayStart(start) < dayStart(today)) {
            day = today;
            n = 0;
        }
        dailyCounter_ = boost::make_shared<DailyEventsCounter>(DailyEventsCounter{dayStart(day), n});
        dayChanged_ = dayChanged;
        countChanged_ = countChanged;
        // The comparison is against the caller's own values, so the caller hears when a past day
        // was dropped. A start within today with an unchanged count produces no calls.
        calls = counterChangesLocked(start, count);
    }
    // Called after unlocking: the functions may read the core.
    for (const auto& call : calls)
        call();
}

void NimbraCore::resetDailyEventsCounter()
{
    Lock lock(mutex_);
    // After this, registerDownloadEvent does nothing and getDailyDownloadPostsCount returns -1
    // until the next initialisation.
    dailyCounter_.reset();
    dayChanged_.clear();
    countChanged_.clear();
}

void NimbraCore::registerDownloadEvent()
{
    std::vector<boost::function<void()>> calls;
    {
        Lock lock(mutex_);
        // Downloads made before initialisation are not counted.
        if (!dailyCounter_)
            return;
        const TimePoint day = dailyCounter_->dayStart;
        const unsigned long count = dailyCounter_->count;
        const TimePoint today = dayStart(now());
        // Example: with the counter at (Monday, 4), a download on Tuesday makes it (Tuesday, 1)
        // and fires both callbacks. A download on Monday makes it (Monday, 5) and fires only
        // countChanged.
        if (dailyCounter_->dayStart == today) {
            ++dailyCounter_->count;
        } else {
            dailyCounter_->dayStart = today;
            dailyCounter_->count = 1;
        }
        calls = counterChangesLocked(day, count);
    }
    for (const auto& call : calls)
        call();
}

void NimbraCore::addUserUndownloadedPhoto(const std::string& key,
                                          const orvane::instagram::InstagramElementDescription& post)
{
    // A second post under the same key replaces the first.
    undownloadedPhotos_[key] = post;
}

orvane::instagram::InstagramElementDescription NimbraCore::popUserUndownloadedPhoto(const std::string& key)
{
    const auto found = undownloadedPhotos_.find(key);
    // A missing key yields a default-built description.
    if (found == undownloadedPhotos_.end())
        return {};
    orvane::instagram::InstagramElementDescription post = std::move(found->second);
    // The entry is erased, so each stored post is handed out once.
    undownloadedPhotos_.erase(found);
    return post;
}

void NimbraCore::successfullRequest()
{
    Lock lock(mutex_);
    // Clears the reported challenges under the core's mutex.
    reportedChallenges_.clear();
}

} // namespace orvane::instagram2
