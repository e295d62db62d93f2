#pragma once
// Environment and time-zone switches for one scope.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace framory::test {

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
            hadOld_ = true;
        }
        ::setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (hadOld_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

// Local time follows `zone` (such as "America/New_York") for one scope.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) : env_(std::in_place, "TZ", zone) { ::tzset(); }
    ~ScopedTimeZone()
    {
        env_.reset();   // the earlier TZ first, then let the C library reread it
        ::tzset();
    }

private:
    std::optional<ScopedEnv> env_;
};

} // namespace framory::test
