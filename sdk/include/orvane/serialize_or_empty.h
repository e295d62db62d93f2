#pragma once
// The text forms of stored values absorb every failure of orvane::serialize
// and orvane::deserialize: "" on save, false on load (fields read before the
// failure keep their new values).

#include "orvane/serialize.h"

#include <string>

namespace orvane {

template <template <class> class Wrapper, class T, class Name>
std::string serialize_or_empty(const T& value, const Name& rootName)
{
    try {
        return serialize<Wrapper>(value, rootName);
    } catch (...) {
        return {};
    }
}

template <template <class> class Wrapper, class T, class Text, class Name>
bool try_deserialize(const Text& text, T& value, const Name& rootName)
{
    try {
        deserialize<Wrapper>(text, value, rootName);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace orvane
