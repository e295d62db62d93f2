#pragma once
// ViewModel::PhotoStore: what the photo library's view models ask of the
// photo library store: its load, a typed source's import, a stored source's
// refresh and the shutdown at quit. over() wraps the store's facade; tests
// drive the view models through a fake of their own.
#include "orvane/instagram2/application_context.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane {
class Controller;
}

namespace ViewModel {

class PhotoStore {
public:
    using Context = orvane::instagram2::ApplicationContext;
    using JobController = boost::shared_ptr<orvane::Controller>;

    virtual ~PhotoStore() = default;

    // Reports the stored sources, then the end of the load.
    virtual void load(const Context::LoadFolderCallback& callback) = 0;
    virtual JobController parse(const std::string& query, const orvane::instagram2::SubscriptionFilter& filter,
                                const Context::LoadUserCallback& callback) = 0;
    virtual JobController update(const boost::shared_ptr<orvane::instagram2::Subscription>& source,
                                 const Context::LoadUserCallback& callback) = 0;
    // Ends every job and closes the library; nothing is called afterwards.
    virtual void shutdown() = 0;

    static boost::shared_ptr<PhotoStore> over(const boost::shared_ptr<Context>& context);
    // In place of a library that could not be made: the load ends empty and
    // every job fails at once.
    static boost::shared_ptr<PhotoStore> unavailable();
};

} // namespace ViewModel
