#pragma once
// Letter-case-blind comparison of protocol tokens (JSON paths and keys,
// "ok", "login_required", header names): only A-Z fold to a-z, whatever the
// global locale. A user's locale must not change what a token means (a
// Turkish "I" folds to dotless i), and folding through std::locale costs a
// virtual call per character on paths compared for every value of an answer.
//
//     asciiIEquals("Root.Media", "root.media")        // true
//     asciiIEndsWith("root.edges.NODE", ".node")      // true
//     asciiIEquals("STRASSE", "straße")               // false: bytes beyond ASCII compare exactly

#include <string_view>

namespace orvane {

constexpr char asciiToLower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool asciiIEquals(std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    for (std::string_view::size_type i = 0; i < a.size(); ++i) {
        if (asciiToLower(a[i]) != asciiToLower(b[i]))
            return false;
    }
    return true;
}

constexpr bool asciiIEndsWith(std::string_view text, std::string_view suffix) noexcept
{
    return text.size() >= suffix.size() && asciiIEquals(text.substr(text.size() - suffix.size()), suffix);
}

constexpr bool asciiIStartsWith(std::string_view text, std::string_view prefix) noexcept
{
    return text.size() >= prefix.size() && asciiIEquals(text.substr(0, prefix.size()), prefix);
}

// Whether `needle` occurs in `text`, ASCII letters folded.
constexpr bool asciiIContains(std::string_view text, std::string_view needle) noexcept
{
    if (needle.size() > text.size())
        return false;
    for (std::string_view::size_type i = 0; i + needle.size() <= text.size(); ++i) {
        if (asciiIEquals(text.substr(i, needle.size()), needle))
            return true;
    }
    return false;
}

} // namespace orvane
