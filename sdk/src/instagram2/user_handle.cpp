// UserHandleImpl: a stored source handed to the application by the load.
#include "user_handle.h"

#include "orvane/instagram2/nimbra_core.h"
#include "orvane/instagram2/photo_impl.h"
#include "orvane/log.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/thread.hpp>

#include <exception>

namespace orvane::instagram2 {

namespace {

// Wraps one stored subscription; load replays its downloaded photos to the application's callbacks
// on a thread of its own.
class UserHandleImpl : public ApplicationContext::UserHandle,
                       public boost::enable_shared_from_this<UserHandleImpl> {
public:
    UserHandleImpl(boost::shared_ptr<NimbraCore> core, boost::shared_ptr<Controller::Impl> controller,
                   SubscriptionImplPtr source)
        : core_(std::move(core)), controller_(std::move(controller)), source_(std::move(source))
    {
    }

    boost::shared_ptr<Subscription> subsription() override { return source_; }

    // The detached thread holds a shared pointer to the handle, so the handle lives until loadImpl
    // ends even if the application drops it; load returns at once.
    void load(const ApplicationContext::LoadUserCallback& callback) override
    {
        // Throws boost::bad_weak_ptr for a handle no shared pointer owns.
        boost::thread([self = shared_from_this(), callback] { self->loadImpl(callback); }).detach();
    }

private:
    // Calls loadStarted, then photoLoaded for each downloaded photo in index order, then
    // loadFinished with Success, each only if set. An exception is logged, and loadFinished is
    // then not called.
    void loadImpl(const ApplicationContext::LoadUserCallback& callback)
    {
        try {
            if (callback.loadStarted)
                callback.loadStarted(source_);
            if (callback.photoLoaded) {
                // Photos not yet downloaded are skipped; the index is narrowed to int for
                // getPhotoImplAt.
                const std::uint64_t count = source_->totalMediaCount();
                for (std::uint64_t i = 0; i < count; ++i) {
                    const boost::shared_ptr<PhotoImpl> photo = source_->getPhotoImplAt(static_cast<int>(i));
                    if (photo && photo->downloaded())
                        callback.photoLoaded(photo);
                }
            }
            if (callback.loadFinished)
                callback.loadFinished(ApplicationContext::Success);
        } catch (...) {
            if (Log* log = core_->log())
                log->write(LogLevel::Error, std::string("Loading data error"));
        }
    }

    boost::shared_ptr<NimbraCore> core_;
    boost::shared_ptr<Controller::Impl> controller_;
    SubscriptionImplPtr source_;
};

} // namespace

// Built with make_shared, so shared_from_this in load finds an owner.
boost::shared_ptr<ApplicationContext::UserHandle> makeUserHandle(const boost::shared_ptr<NimbraCore>& core,
                                                                 const boost::shared_ptr<Controller::Impl>& controller,
                                                                 const SubscriptionImplPtr& source)
{
    return boost::make_shared<UserHandleImpl>(core, controller, source);
}

} // namespace orvane::instagram2
