#pragma once
// Conversions of the streaming readers, which see every value as text
// (orvane/jsmn/parser.h). Paths are compared with asciiIEquals and
// asciiIEndsWith (orvane/ascii_case.h); numbers with numericValue
// (orvane/jsmn/numeric_value.h) and flags with jsmn::boolValue.
//
//     equalsTrue("True")           // true
//     equalsTrue("1")              // false: only the word counts
//     timeValue("1600000000")      // 1600000000
//     timeValue("abc")             // none: no time rather than 1970

#include "orvane/ascii_case.h"
#include "orvane/decimal_text.h"
#include "orvane/jsmn/parser.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::instagram {

// A flag that is present whatever the text: true for "true" in any case.
inline bool equalsTrue(std::string_view text)
{
    return asciiIEquals(text, "true");
}

// A time in Unix seconds: the whole text as a signed 64-bit decimal. Text
// that is not one gives none, so that a damaged time is not kept and
// sorted as 1 January 1970.
inline boost::optional<std::int64_t> timeValue(std::string_view text)
{
    return decimalValue<std::int64_t>(text);
}

// A text value of the event reader into a record field. A JSON null never
// becomes the text "null": the field keeps what it held (an address
// "null" would be downloaded and fail).
inline void readStreamText(const jsmn::JsonValue& value, std::string& field)
{
    if (!value.isNull())
        field = value.text;
}

// The length the event reader takes for a whole std::string.
inline int streamLength(const std::string& text)
{
    return static_cast<int>(text.size());
}

} // namespace orvane::instagram
