#pragma once
// The user name and password of a password login in progress. Moved, never
// copied; wiped (OPENSSL_cleanse) on clear and on destruction.
//
//     LoginCredentials credentials(user, password);
//     held = std::move(credentials);   // `credentials` is empty now
//     held.clear();                    // both wiped

#include <string>

namespace orvane::instagram {

class LoginCredentials {
public:
    LoginCredentials() = default;
    LoginCredentials(std::string user, std::string password);
    LoginCredentials(LoginCredentials&& other) noexcept;
    LoginCredentials& operator=(LoginCredentials&& other) noexcept;
    LoginCredentials(const LoginCredentials&) = delete;
    LoginCredentials& operator=(const LoginCredentials&) = delete;
    ~LoginCredentials();

    const std::string& user() const { return user_; }
    const std::string& password() const { return password_; }
    bool complete() const { return !user_.empty() && !password_.empty(); }
    void clear();

private:
    std::string user_;
    std::string password_;
};

} // namespace orvane::instagram
