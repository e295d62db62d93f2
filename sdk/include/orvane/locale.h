#pragma once

#include <locale>

namespace orvane {

// The process-wide UTF-8 locale (Boost.Locale, classic base), built on first
// use; the same object on every call.
const std::locale& classic_utf8();

} // namespace orvane
