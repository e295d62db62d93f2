#pragma once
// The handle through which a library load hands a stored source to the
// application, and through which the application replays its downloaded
// photos on a thread of their own.

#include "orvane/controller.h"
#include "orvane/instagram2/application_context.h"
#include "orvane/instagram2/subscription_impl.h"

namespace orvane::instagram2 {

boost::shared_ptr<ApplicationContext::UserHandle> makeUserHandle(const boost::shared_ptr<NimbraCore>& core,
                                                                 const boost::shared_ptr<Controller::Impl>& controller,
                                                                 const SubscriptionImplPtr& source);

} // namespace orvane::instagram2
