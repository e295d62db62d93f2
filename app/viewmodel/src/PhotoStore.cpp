/*
 * Provides two PhotoStore implementations, made by over() and unavailable(). FacadeStore passes
 * each call on to a shared Context. For parse and update it wraps the handle the context returns
 * in an orvane::Controller, so the caller can hold on to the job. UnavailableStore does no work.
 * It reports a failure through the callback's loadFinished, when that is set, inside the call
 * itself. For parse and update it still returns a controller, built from a new empty
 * implementation, so callers get the same return types from either store.
 */
#include "ViewModel/PhotoStore.h"

#include "orvane/controller.h"

#include <boost/make_shared.hpp>

namespace ViewModel {

namespace {

class FacadeStore : public PhotoStore {
public:
    explicit FacadeStore(const boost::shared_ptr<Context>& context) : context_(context) {}

    void load(const Context::LoadFolderCallback& callback) override
    {
        // The load is never cancelled: its controller goes at once.
        context_->load(callback);
    }
    JobController parse(const std::string& query, const orvane::instagram2::SubscriptionFilter& filter,
                        const Context::LoadUserCallback& callback) override
    {
        // Each call makes a new Controller around the handle the context returns for this one
        // parse.
        return boost::make_shared<orvane::Controller>(context_->parse(query, filter, callback));
    }
    JobController update(const boost::shared_ptr<orvane::instagram2::Subscription>& source,
                         const Context::LoadUserCallback& callback) override
    {
        return boost::make_shared<orvane::Controller>(context_->update(source, callback));
    }
    // Shuts down the context this store holds; the store keeps its pointer to it afterwards.
    void shutdown() override { context_->Shutdown(); }

private:
    // Every forwarded call goes through this context, which is shared with whoever made the store.
    boost::shared_ptr<Context> context_;
};

class UnavailableStore : public PhotoStore {
public:
    void load(const Context::LoadFolderCallback& callback) override
    {
        // Failure is reported at once, inside the call; a callback without loadFinished hears
        // nothing at all.
        if (callback.loadFinished)
            callback.loadFinished(Context::DatabaseLoadingFailed);
    }
    JobController parse(const std::string&, const orvane::instagram2::SubscriptionFilter&,
                        const Context::LoadUserCallback& callback) override
    {
        return fail(callback);
    }
    JobController update(const boost::shared_ptr<orvane::instagram2::Subscription>&,
                         const Context::LoadUserCallback& callback) override
    {
        return fail(callback);
    }
    void shutdown() override {}

private:
    // parse and update share this path: the caller's callback gets UnexpectedError, not the
    // database error that load reports.
    static JobController fail(const Context::LoadUserCallback& callback)
    {
        if (callback.loadFinished)
            callback.loadFinished(Context::UnexpectedError);
        // A controller built from a new empty implementation, so the caller gets a controller back
        // even though no job ran.
        return orvane::Controller::create(orvane::Controller::createImpl());
    }
};

} // namespace

boost::shared_ptr<PhotoStore> PhotoStore::unavailable()
{
    return boost::make_shared<UnavailableStore>();
}

boost::shared_ptr<PhotoStore> PhotoStore::over(const boost::shared_ptr<Context>& context)
{
    return boost::make_shared<FacadeStore>(context);
}

} // namespace ViewModel
