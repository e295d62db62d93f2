/*
 * Exposes the cookies and user name of an auth session by asking the shared AuthPerform on each
 * call; nothing is cached here.
 */
#include "orvane/instagram2/auth_token.h"

#include "orvane/instagram/auth_perform.h"

#include <utility>

namespace orvane::instagram2 {

AuthToken::AuthToken(boost::shared_ptr<orvane::instagram::AuthPerform> auth) : auth_(std::move(auth)) {}

orvane::http::HttpCookies AuthToken::GetCookies() const
{
    return auth_->cookies();
}

std::string AuthToken::userName() const
{
    return auth_->userName();
}

} // namespace orvane::instagram2
