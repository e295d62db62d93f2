#include "orvane/instagram/login_credentials.h"

#include <openssl/crypto.h>

namespace orvane::instagram {

namespace {

void wipe(std::string& text)
{
    // The whole capacity: a shorter value may have followed a longer one.
    text.resize(text.capacity());
    if (!text.empty())
        OPENSSL_cleanse(&text[0], text.size());
    text.clear();
}

// Moves without leaving a copy in `from`'s buffer (a short string's move copies).
void take(std::string& to, std::string& from)
{
    wipe(to);
    to = std::move(from);
    wipe(from);
}

} // namespace

LoginCredentials::LoginCredentials(std::string user, std::string password)
{
    take(user_, user);
    take(password_, password);
}

LoginCredentials::LoginCredentials(LoginCredentials&& other) noexcept
{
    take(user_, other.user_);
    take(password_, other.password_);
}

LoginCredentials& LoginCredentials::operator=(LoginCredentials&& other) noexcept
{
    if (this != &other) {
        take(user_, other.user_);
        take(password_, other.password_);
    }
    return *this;
}

LoginCredentials::~LoginCredentials()
{
    clear();
}

void LoginCredentials::clear()
{
    wipe(user_);
    wipe(password_);
}

} // namespace orvane::instagram
