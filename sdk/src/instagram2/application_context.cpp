// ApplicationContext: the library's facade; every operation forwards to
// the core.
#include "orvane/instagram2/application_context.h"

#include "orvane/instagram2/nimbra_core.h"

namespace orvane::instagram2 {

namespace {

// Used when the settings carry an empty database name.
constexpr char kDefaultDatabaseName[] = "nimbra";

} // namespace

// Every forwarding method below dereferences core_ directly.
ApplicationContext::ApplicationContext(const boost::shared_ptr<NimbraCore>& core) : core_(core) {}

// Copies the four Settings fields the core needs into NimbraCoreSettings, putting the default
// database name in place of an empty one. It then wraps the new core in a context.
boost::shared_ptr<ApplicationContext> ApplicationContext::create(const std::wstring& folder, bool noThumbnails,
                                                                 const Settings& settings)
{
    NimbraCoreSettings core;
    core.processCount = settings.simultaneousProcessCount;
    core.log = settings.log;
    core.databaseName = settings.databaseName.empty() ? kDefaultDatabaseName : settings.databaseName;
    core.connection = settings.connection;
    return boost::shared_ptr<ApplicationContext>(
        new ApplicationContext(NimbraCore::create(folder, noThumbnails, core)));
}

// Each query returns the core's Controller unchanged, and each callback is passed through as
// given.
Controller ApplicationContext::load(const LoadFolderCallback& callback)
{
    return core_->load(callback);
}

Controller ApplicationContext::parse(const std::string& query, const SubscriptionFilter& filter,
                                     const LoadUserCallback& callback)
{
    return core_->parse(query, filter, callback);
}

Controller ApplicationContext::update(const boost::shared_ptr<Subscription>& source, const LoadUserCallback& callback)
{
    return core_->update(source, callback);
}

Controller ApplicationContext::username(const std::string& query,
                                        const boost::function<void(const std::string&, bool)>& callback)
{
    return core_->username(query, callback);
}

Controller ApplicationContext::blendedSearch(const std::string& query,
                                            const boost::function<void(const std::vector<SearchResult>&)>& callback)
{
    return core_->blendedSearch(query, callback);
}

Controller ApplicationContext::searchUsers(const std::string& query, const SearchUsersCallBack& callback)
{
    return core_->searchUsers(query, callback);
}

// Shutdown and the auth calls below forward one to one. The getters (session id, two-factor phone
// and message, checkpoint data) report whatever the core holds at the time of the call.
void ApplicationContext::Shutdown()
{
    core_->Shutdown();
}

void ApplicationContext::setInternalSettingsUrl(const std::vector<std::string>& addresses)
{
    core_->setInternalSettingsUrl(addresses);
}

void ApplicationContext::checkAuth(const AuthCallback& callback) const
{
    core_->checkAuth(callback);
}

void ApplicationContext::performAuth(const std::string& userName, const std::string& password,
                                     const AuthCallback& callback)
{
    core_->performAuth(userName, password, callback);
}

void ApplicationContext::logOut()
{
    core_->logOut();
}

void ApplicationContext::authTwoFactor(const std::string& code, const AuthCallback& callback)
{
    core_->authTwoFactor(code, callback);
}

void ApplicationContext::authTwoFactorResend(const AuthCallback& callback)
{
    core_->authTwoFactorResend(callback);
}

void ApplicationContext::checkpointSelect(int choice, const AuthCallback& callback)
{
    core_->checkpointSelect(choice, callback);
}

void ApplicationContext::checkpointConfirm(const std::string& code, const AuthCallback& callback)
{
    core_->checkpointConfirm(code, callback);
}

void ApplicationContext::reloginRequired(const AuthCallback& callback)
{
    core_->reloginRequired(callback);
}

void ApplicationContext::newSessionReceived(const AuthCallback& callback)
{
    core_->newSessionReceived(callback);
}

void ApplicationContext::setSessionId(const std::string& sessionId)
{
    core_->setSessionId(sessionId);
}

std::string ApplicationContext::getSessionId() const
{
    return core_->getSessionId();
}

bool ApplicationContext::isAuthTwoFactor() const
{
    return core_->isAuthTwoFactor();
}

bool ApplicationContext::isCheckpointRequired() const
{
    return core_->isCheckpointRequired();
}

std::string ApplicationContext::authTwoFactorPhone() const
{
    return core_->authTwoFactorPhone();
}

std::string ApplicationContext::authTwoFactorMessage() const
{
    return core_->authTwoFactorMessage();
}

std::vector<std::string> ApplicationContext::checkpointData() const
{
    return core_->checkpointData();
}

void ApplicationContext::instagramChallenge(const boost::function<void(const std::string&)>& callback)
{
    core_->instagramChallenge(callback);
}

void ApplicationContext::resetUserName(const std::string& userName)
{
    core_->resetUserName(userName);
}

void ApplicationContext::remove(const boost::shared_ptr<Subscription>& source)
{
    core_->remove(source);
}

void ApplicationContext::updateSubscriptionFilters(const boost::shared_ptr<Subscription>& source,
                                                   const SubscriptionFilter& filter)
{
    core_->updateSubscriptionFilters(source, filter);
}

// A static call on NimbraCore that does not use core_.
void ApplicationContext::changeLocation(const std::wstring& from, const std::wstring& to,
                                        const boost::function<void(bool)>& done)
{
    NimbraCore::changeLocation(from, to, done);
}

std::string ApplicationContext::databaseFileName() const
{
    return core_->databaseFileName();
}

orvane::http::HttpApplicationContext& ApplicationContext::getHttpContext()
{
    return core_->getHttpContext();
}

int ApplicationContext::getSimultaneousProcessCount() const
{
    return core_->getSimultaneousProcessCount();
}

// The process count, download depth and daily limit setters forward the value as given; there is
// no range check at this level.
void ApplicationContext::setSimultaneousProcessCount(int count)
{
    core_->setSimultaneousProcessCount(count);
}

int ApplicationContext::getDownloadDepth() const
{
    return core_->getDownloadDepth();
}

void ApplicationContext::setDownloadDepth(int depth)
{
    core_->setDownloadDepth(depth);
}

int ApplicationContext::getDailyDownloadPostsLimit() const
{
    return core_->getDailyDownloadPostsLimit();
}

void ApplicationContext::setDailyDownloadPostsLimit(int limit)
{
    core_->setDailyDownloadPostsLimit(limit);
}

// The core's counter takes an unsigned long, so the 64-bit count is narrowed by a cast. Where
// unsigned long is 32 bits, a count above 4294967295 keeps only its low bits. A non-empty
// countChanged is wrapped to widen the value back. An empty one stays an empty CountChanged, so
// the core gets no count callback.
void ApplicationContext::initDailyEventsCounter(const TimePoint& day, std::uint64_t count,
                                                const boost::function<void(const TimePoint&)>& dayChanged,
                                                const boost::function<void(std::uint64_t)>& countChanged)
{
    NimbraCore::CountChanged counted;
    if (countChanged)
        counted = [countChanged](unsigned long value) { countChanged(value); };
    core_->initDailyEventsCounter(day, static_cast<unsigned long>(count), dayChanged, counted);
}

int ApplicationContext::getDailyDownloadPostsCount() const
{
    return core_->getDailyDownloadPostsCount();
}

} // namespace orvane::instagram2
