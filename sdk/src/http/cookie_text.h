#pragma once
// Text helpers and limits shared by the cookie parser and the cookie store.

#include <boost/throw_exception.hpp>
#include <boost/utility/string_view.hpp>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace orvane::http::cookie_text {

constexpr std::size_t maxParts = 16;       // of one Set-Cookie header
constexpr std::size_t maxLabels = 8;       // of a host or domain
constexpr std::size_t maxHostLength = 255;

// ASCII lower case: host names and domains compare in it.
inline std::string lowerCopy(boost::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Splits at `separator` into at most N pieces; a trailing separator makes no
// empty last piece ("a.b." gives "a", "b"). Throws std::range_error "can't
// split range" when there are more.
template <std::size_t N>
std::size_t split(boost::string_view text, char separator, std::array<boost::string_view, N>& pieces)
{
    std::size_t count = 0;
    for (std::size_t start = 0; start < text.size();) {
        if (count == N)
            boost::throw_exception(std::range_error("can't split range"));
        const std::size_t end = text.find(separator, start);
        const std::size_t stop = end == boost::string_view::npos ? text.size() : end;
        pieces[count++] = text.substr(start, stop - start);
        start = stop + 1;
    }
    return count;
}

// Throws for a host of more than 8 labels or 255 characters.
inline std::size_t splitHost(boost::string_view host, std::array<boost::string_view, maxLabels>& labels)
{
    const std::size_t count = split(host, '.', labels);
    if (host.size() > maxHostLength)
        boost::throw_exception(std::length_error("host name exceeds limit"));
    return count;
}

} // namespace orvane::http::cookie_text
