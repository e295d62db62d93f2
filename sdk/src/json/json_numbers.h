#pragma once
// Explicit conversions of one JSON value, switched on its JSON type. The
// library's get<T>() does not do: on this platform get<std::int64_t>()
// refuses booleans while get<long long>() takes them, get<std::uint64_t>()
// refuses them, and a floating-point number beyond the target is undefined
// behaviour there. Each gives none for a value it does not accept.
//
//   value         asBool  asInt32   asUInt64     asInt64   asDouble
//   true          true    1         1            none      none
//   2.9           none    2         2            2         2.9
//   -5            none    -5        2^64 - 5     -5        -5.0
//   "5", null     none    none      none         none      none
//
// Integers beyond the target are narrowed modulo 2^N, as the library does;
// floating-point numbers are cut toward zero and refused beyond the target.

#include <boost/optional.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>

namespace orvane::json {

inline boost::optional<bool> asBool(const nlohmann::json& value)
{
    if (!value.is_boolean())
        return boost::none;
    return value.get_ref<const nlohmann::json::boolean_t&>();
}

namespace numbers_detail {

// A finite double cut toward zero when it lies in [low, high).
inline boost::optional<double> truncatedWithin(double value, double low, double high)
{
    const double cut = std::trunc(value);
    if (!(cut >= low && cut < high))   // also refuses NaN
        return boost::none;
    return cut;
}

template <typename T>
boost::optional<T> integral(const nlohmann::json& value, bool acceptBoolean, double low, double high)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
        return static_cast<T>(value.get_ref<const nlohmann::json::number_integer_t&>());
    case nlohmann::json::value_t::number_unsigned:
        return static_cast<T>(value.get_ref<const nlohmann::json::number_unsigned_t&>());
    case nlohmann::json::value_t::number_float: {
        const double number = value.get_ref<const nlohmann::json::number_float_t&>();
        if (const auto cut = truncatedWithin(number, low, high))
            return static_cast<T>(*cut);
        return boost::none;
    }
    case nlohmann::json::value_t::boolean:
        if (acceptBoolean)
            return static_cast<T>(value.get_ref<const nlohmann::json::boolean_t&>() ? 1 : 0);
        return boost::none;
    default:
        return boost::none;
    }
}

constexpr double kTwoTo31 = 2147483648.0;
constexpr double kTwoTo63 = 9223372036854775808.0;

} // namespace numbers_detail

inline boost::optional<std::int32_t> asInt32(const nlohmann::json& value)
{
    using namespace numbers_detail;
    return integral<std::int32_t>(value, true, -kTwoTo31, kTwoTo31);
}

inline boost::optional<std::int64_t> asInt64(const nlohmann::json& value)
{
    using namespace numbers_detail;
    return integral<std::int64_t>(value, false, -kTwoTo63, kTwoTo63);
}

inline boost::optional<std::uint64_t> asUInt64(const nlohmann::json& value)
{
    using namespace numbers_detail;
    if (value.is_number_float()) {
        // Negative numbers wrap as negative integers do: through int64.
        const double number = value.get_ref<const nlohmann::json::number_float_t&>();
        if (const auto cut = truncatedWithin(number, -kTwoTo63, kTwoTo63))
            return static_cast<std::uint64_t>(static_cast<std::int64_t>(*cut));
        if (const auto cut = truncatedWithin(number, 0, 2 * kTwoTo63))
            return static_cast<std::uint64_t>(*cut);
        return boost::none;
    }
    return integral<std::uint64_t>(value, true, 0, 0);
}

inline boost::optional<double> asDouble(const nlohmann::json& value)
{
    switch (value.type()) {
    case nlohmann::json::value_t::number_integer:
        return static_cast<double>(value.get_ref<const nlohmann::json::number_integer_t&>());
    case nlohmann::json::value_t::number_unsigned:
        return static_cast<double>(value.get_ref<const nlohmann::json::number_unsigned_t&>());
    case nlohmann::json::value_t::number_float:
        return value.get_ref<const nlohmann::json::number_float_t&>();
    default:
        return boost::none;
    }
}

} // namespace orvane::json
