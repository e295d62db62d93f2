#pragma once
// The client settings as the library's requests use them: every query
// parameter is checked at the moment it is read, and one that is not a
// single name=value pair gives way to the built-in one, after a warning
// through `warn`. A remote settings document could otherwise add
// parameters to the requests' addresses.
//
//     auto settings = checkedClientSettings(core->clientSettings(), warn);
//     settings->getTaggedPostsQuery();   // always one name=value pair

#include "orvane/instagram/internal_settings.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::instagram2 {

using SettingWarning = boost::function<void(const std::string&)>;

// Null settings give the built-in ones.
boost::shared_ptr<orvane::instagram::InternalSettigns> checkedClientSettings(
    const boost::shared_ptr<orvane::instagram::InternalSettigns>& settings, const SettingWarning& warn);

} // namespace orvane::instagram2
