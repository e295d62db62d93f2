#pragma once
// Severities of the application log, in rising order. The values equal those
// of boost::log::trivial::severity_level, which the records carry; this enum
// keeps Boost.Log's headers out of every file that logs.

namespace orvane {

enum class severity : int { trace = 0, debug, info, warning, error, fatal };

} // namespace orvane
