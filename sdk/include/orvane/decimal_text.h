#pragma once
// Decimal text to numbers as Boost.LexicalCast reads them, without its
// exceptions and independent of the global locale: the whole text is one
// optional "+" or "-" followed by decimal digits only, within the range of
// the type. No blanks, fractions, exponents or hexadecimal.
//
//     decimalValue<int>("+12")          // 12
//     decimalValue<int>("-2147483648")  // INT_MIN
//     decimalValue<int>(" 12")          // none
//     decimalValue<unsigned long>("-1") // ULONG_MAX: a "-" negates modulo 2^N
//     decimalDouble("1.5e3")            // 1500 (decimal or exponent notation)

#include <boost/optional.hpp>

#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace orvane {

template <typename T>
boost::optional<T> decimalValue(std::string_view text)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "decimalValue reads integers");
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // from_chars would take a sign of its own ("+-5") and stop early ("12x").
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return boost::none;
    using Magnitude = std::make_unsigned_t<T>;
    Magnitude magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc() || end != text.data() + text.size())
        return boost::none;
    if constexpr (std::is_unsigned_v<T>) {
        return negative ? static_cast<T>(Magnitude(0) - magnitude) : magnitude;
    } else {
        const Magnitude limit = static_cast<Magnitude>(std::numeric_limits<T>::max()) + (negative ? 1 : 0);
        if (magnitude > limit)
            return boost::none;
        // -(max + 1) is not representable as a positive T: negate in unsigned.
        return negative ? static_cast<T>(Magnitude(0) - magnitude) : static_cast<T>(magnitude);
    }
}

// A finite double from decimal or exponent notation ("12.5", "-3", "1e3",
// "+.5"); none for any other text, "nan" and "inf" among them, and for
// values beyond the range of a double.
inline boost::optional<double> decimalDouble(std::string_view text)
{
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    const std::string_view digits = (!plus && !text.empty() && text.front() == '-') ? text.substr(1) : text;
    if (digits.empty() || !((digits.front() >= '0' && digits.front() <= '9') || digits.front() == '.'))
        return boost::none;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return boost::none;
    return value;
}

} // namespace orvane
