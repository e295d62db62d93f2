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

#include <sstream>
#include <string>

namespace orvane {

namespace detail {
inline const char* archive_name(const char* name) { return name; }
inline const char* archive_name(const std::string& name) { return name.c_str(); }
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
}

// The text forms absorb every failure: "" on save, false on load (fields read
// before the failure keep their new values).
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
