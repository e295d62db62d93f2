#pragma once
// How the application log's writers turn an opened Boost.Log record into an
// aux::log_record.

#include "orvane/log_severity.h"
#include "orvane/logger.h"

#include <boost/log/core/record.hpp>
#include <boost/log/sources/record_ostream.hpp>
#include <boost/log/trivial.hpp>

namespace orvane {

struct aux::log_record::impl {
    explicit impl(boost::log::record&& opened) : record(std::move(opened)), stream(record) {}

    boost::log::record record;
    boost::log::record_ostream stream;
};

namespace app_log {

inline boost::log::trivial::severity_level toBoost(severity level)
{
    return static_cast<boost::log::trivial::severity_level>(level);
}

// An empty log_record when the log refused the record.
aux::log_record wrap(boost::log::record&& opened);

} // namespace app_log
} // namespace orvane
