#pragma once
// Text form shared by photo descriptions, image transforms, pan-and-zoom
// choices and slide properties: one Boost XML archive element, Base64-encoded.
// A wrapper class template holds a pointer to the value and gives
// Boost.Serialization its save and load.
//
//     std::string text = orvane::serialize<image_transform_serialize>(transform, "ImageTransform");
//     orvane::deserialize<image_transform_serialize>(text, transform, "ImageTransform");

#include "orvane/base64.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/nvp.hpp>

#include <cctype>
#include <sstream>
#include <stdexcept>
#include <string>

namespace orvane {

namespace detail {
inline const char* archive_name(const char* name) { return name; }
inline const char* archive_name(const std::string& name) { return name.c_str(); }

// Boost's XML input archive reads the closing root tag in its destructor and
// throws from there (std::terminate) when the text ends in any other way, as
// a damaged stored text may. Checked while the archive is still open: an
// exception thrown now makes its destructor skip that read.
inline void expect_archive_end(std::istringstream& stream)
{
    const auto at = stream.tellg();
    const std::string text = stream.str();
    const auto space = [&](std::size_t i) { return i < text.size() && std::isspace(static_cast<unsigned char>(text[i])); };
    static const std::string closing = "</boost_serialization";
    std::size_t i = at < 0 ? text.size() : static_cast<std::size_t>(at);
    while (space(i))
        ++i;
    bool whole = text.compare(i, closing.size(), closing) == 0;
    i += closing.size();
    while (space(i))
        ++i;
    whole = whole && i < text.size() && text[i] == '>';
    if (!whole)
        throw std::runtime_error("archive: no closing root tag");
}
} // namespace detail

// Writes a copy of the value as the element `rootName`, closes the archive
// (its closing tags included) and returns the Base64 of the whole XML text.
template <template <class> class Wrapper, class T, class Name>
std::string serialize(const T& value, const Name& rootName)
{
    std::ostringstream stream;
    {
        boost::archive::xml_oarchive archive(stream);
        T copy(value);
        const Wrapper<T> wrapper(&copy);
        archive << boost::serialization::make_nvp(detail::archive_name(rootName), wrapper);
    }
    const std::string xml = stream.str();
    return utils::base64_encode(reinterpret_cast<const unsigned char*>(xml.data()),
                                static_cast<unsigned int>(xml.size()));
}

// Loads the element `rootName` into the value in place. Throws Boost's archive
// or stream exceptions (bad XML, another root, a missing element); fields read
// before the failure keep their new values.
template <template <class> class Wrapper, class T, class Text, class Name>
void deserialize(const Text& text, T& value, const Name& rootName)
{
    std::istringstream stream(utils::base64_decode(text));
    boost::archive::xml_iarchive archive(stream);
    Wrapper<T> wrapper(&value);
    archive >> boost::serialization::make_nvp(detail::archive_name(rootName), wrapper);
    detail::expect_archive_end(stream);
}

} // namespace orvane
