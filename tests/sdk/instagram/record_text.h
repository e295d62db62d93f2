#pragma once
// Every field of a record, nested records and lists included, as one line
// of text: two records are equal when their texts are, and a failing
// comparison shows the field. Absent optionals print as "-".
//
//     recordText(SimpleLocation{"7", "Oslo", ""})   // {"7","Oslo",""}

#include "orvane/json_tree.h"

#include <boost/optional.hpp>
#include <boost/optional/optional_io.hpp>
#include <boost/pfr.hpp>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace framory::test {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<boost::optional<T>> : std::true_type {};
template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

template <typename T>
void writeRecord(std::ostream& out, const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        out << nlohmann::json(value).dump();
    } else if constexpr (std::is_same_v<T, orvane::json::Tree>) {
        out << "tree:" << value.value().dump();
    } else if constexpr (IsOptional<T>::value) {
        if (value)
            writeRecord(out, *value);
        else
            out << '-';
    } else if constexpr (IsVector<T>::value) {
        out << '[';
        for (const auto& element : value) {
            writeRecord(out, element);
            out << ',';
        }
        out << ']';
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
        out << value;
    } else {
        out << '{';
        boost::pfr::for_each_field(value, [&out](const auto& field) {
            writeRecord(out, field);
            out << ',';
        });
        out << '}';
    }
}

template <typename T>
std::string recordText(const T& value)
{
    std::ostringstream out;
    out.precision(17);
    writeRecord(out, value);
    return out.str();
}

// How many optional fields of the record (not of nested records) hold a value.
template <typename T>
int presentOptionals(const T& record)
{
    int present = 0;
    boost::pfr::for_each_field(record, [&present](const auto& field) {
        if constexpr (IsOptional<std::decay_t<decltype(field)>>::value)
            present += field ? 1 : 0;
    });
    return present;
}

} // namespace framory::test
