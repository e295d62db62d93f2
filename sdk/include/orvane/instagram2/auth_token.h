#pragma once
// A view of the library's current session for the fetch jobs: its cookies
// and user name, read from the core's login performer at each call.

#include "orvane/http/http_records.h"

#include <boost/shared_ptr.hpp>

#include <string>

namespace orvane::instagram {
class AuthPerform;
}

namespace orvane::instagram2 {

class AuthToken {
public:
    explicit AuthToken(boost::shared_ptr<orvane::instagram::AuthPerform> auth);

    orvane::http::HttpCookies GetCookies() const;
    // Empty when nobody is signed in.
    std::string userName() const;

private:
    boost::shared_ptr<orvane::instagram::AuthPerform> auth_;
};

} // namespace orvane::instagram2
