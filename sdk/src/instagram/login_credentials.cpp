#include "orvane/instagram/login_credentials.h"

#include <openssl/crypto.h>

namespace orvane::instagram {

namespace {

void wipeText(std::string& text)
{
    // The whole capacity: a shorter value may have followed a longer one.
    text.resize(text.capacity());
    if (!text.empty())
        OPENSSL_cleanse(&text[0], text.size());
    text.clear();
}

// Moves without leaving a copy in `from`'s buffer (a short string's move copies).
void takeText(std::string& to, std::string& from)
{
    wipeText(to);
    to = std::move(from);
    wipeText(from);
}

} // namespace

LoginCredentials::LoginCredentials(std::string user, std::string password)
{
    takeText(user_, user);
    takeText(password_, password);
}

LoginCredentials::LoginCredentials(LoginCredentials&& other) noexcept
{
    takeText(user_, other.user_);
    takeText(password_, other.password_);
}

LoginCredentials& LoginCredentials::operator=(LoginCredentials&& other) noexcept
{
    if (this != &other) {
        takeText(user_, other.user_);
        takeText(password_, other.password_);
    }
    return *this;
}

LoginCredentials::~LoginCredentials()
{
    clear();
}

void LoginCredentials::clear()
{
    wipeText(user_);
    wipeText(password_);
}

} // namespace orvane::instagram
