#pragma once
// orvane::archive::ScopedUtf8Locale: the calling thread reads and writes
// multibyte text as UTF-8 while the object lives (uselocale with C.UTF-8),
// whatever the process's locale; libarchive converts entry names through the
// thread's locale, and under "C" every name beyond ASCII would be lost.
#include <clocale>
#include <locale.h>

namespace orvane::archive {

class ScopedUtf8Locale {
public:
    ScopedUtf8Locale() : utf8_(::newlocale(LC_ALL_MASK, "C.UTF-8", nullptr))
    {
        if (utf8_)
            previous_ = ::uselocale(utf8_);
    }
    ~ScopedUtf8Locale()
    {
        if (utf8_) {
            ::uselocale(previous_);
            ::freelocale(utf8_);
        }
    }
    ScopedUtf8Locale(const ScopedUtf8Locale&) = delete;
    ScopedUtf8Locale& operator=(const ScopedUtf8Locale&) = delete;

private:
    locale_t utf8_;
    locale_t previous_ = LC_GLOBAL_LOCALE;
};

} // namespace orvane::archive
