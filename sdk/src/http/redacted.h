#pragma once
// A value for a log record with its secrets masked (orvane::redact); it is
// serialised and masked only when the log takes the record.
//
//   log_.write(severity::trace, "emitting request:\n", redacted(request.base()));

#include "orvane/redact.h"

#include <ostream>
#include <sstream>

namespace orvane::http::detail {

template <typename Value>
struct Redacted {
    const Value& value;

    friend std::ostream& operator<<(std::ostream& out, const Redacted& shown)
    {
        std::ostringstream text;
        text << shown.value;
        return out << orvane::redact(text.str());
    }
};

template <typename Value>
Redacted<Value> redacted(const Value& value)
{
    return {value};
}

} // namespace orvane::http::detail
