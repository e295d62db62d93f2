#pragma once
// Numbers from the texts the event reader hands on (parser.h): the whole
// text is decimal, with an optional sign (decimal_text.h).
//
//     numericValue<int>("+12", 0)                    // 12
//     numericValue<int>("1e3", 0)                    // 0, the fallback
//     numericValue<unsigned long>(std::string("-1")) // 18446744073709551615
//     numericValue<unsigned long>(boost::none)       // none: a JSON null

#include "orvane/decimal_text.h"

#include <boost/optional.hpp>

#include <string>

namespace orvane::jsmn {

template <typename T>
T numericValue(const std::string& text, T fallback)
{
    return decimalValue<T>(text).value_or(fallback);
}

template <typename T>
boost::optional<T> numericValue(const boost::optional<std::string>& text)
{
    if (!text)
        return boost::none;
    return decimalValue<T>(*text);
}

} // namespace orvane::jsmn
