// Text forms of ken_burns_desc and slide_properties_t: Boost XML archives
// ("ken-burns", "slide-properties") in Base64, through orvane::serialize.
#include "orvane/slideshow2/slide_properties.h"

#include "orvane/serialize.h"

#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

namespace orvane::media::slideshow2 {

namespace {

using boost::serialization::make_nvp;

// Element names and order are part of stored storyboards.
template <class T>
class ken_burns_desc_serialize {
public:
    // Holds a pointer to the value, not a copy: the wrapper must not outlive the value it reads or
    // fills.
    explicit ken_burns_desc_serialize(T* value) : value_(value) {}

    template <class Archive>
    void save(Archive& archive, unsigned int) const
    {
        archive << make_nvp("landscape", value_->landscape);
        archive << make_nvp("portrait", value_->portrait);
        archive << make_nvp("facedetect", value_->facedetect);
    }

    template <class Archive>
    void load(Archive& archive, unsigned int)
    {
        archive >> make_nvp("landscape", value_->landscape);
        archive >> make_nvp("portrait", value_->portrait);
        archive >> make_nvp("facedetect", value_->facedetect);
    }

    // Makes Boost call save when writing and load when reading, in place of a single serialize.
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    T* value_;
};

// Archives written before face detection existed end after "portrait".
template <class T>
class ken_burns_desc_without_face_serialize {
public:
    explicit ken_burns_desc_without_face_serialize(T* value) : value_(value) {}

    // One serialize for both directions; in this file it is only used to read, and it never
    // touches facedetect.
    template <class Archive>
    void serialize(Archive& archive, unsigned int)
    {
        archive& make_nvp("landscape", value_->landscape);
        archive& make_nvp("portrait", value_->portrait);
    }

private:
    T* value_;
};

template <class T>
class slide_properties_serialize {
public:
    explicit slide_properties_serialize(T* value) : value_(value) {}

    template <class Archive>
    void save(Archive& archive, unsigned int) const
    {
        archive << make_nvp("ken-burns", value_->ken_burns);
        archive << make_nvp("photo-properties", value_->photo_properties);
    }

    template <class Archive>
    void load(Archive& archive, unsigned int)
    {
        archive >> make_nvp("ken-burns", value_->ken_burns);
        archive >> make_nvp("photo-properties", value_->photo_properties);
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    T* value_;
};

// Passed as the archive's root element name both when writing and when reading.
constexpr char ken_burns_root[] = "ken-burns";
constexpr char slide_properties_root[] = "slide-properties";

} // namespace

std::string serialize_impl(const ken_burns_desc& desc)
{
    return serialize_or_empty<ken_burns_desc_serialize>(desc, ken_burns_root);
}

std::string serialize_impl(const slide_properties_t& properties)
{
    return serialize_or_empty<slide_properties_serialize>(properties, slide_properties_root);
}

bool deserialize_impl(const std::string& text, ken_burns_desc& desc)
{
    // A failed element read leaves the archive unable to close, so the text is
    // read a second time without the optional element.
    ken_burns_desc whole = desc;
    // The full read goes into a copy, so a failed attempt leaves desc as it was for the fallback
    // read.
    if (try_deserialize<ken_burns_desc_serialize>(text, whole, ken_burns_root)) {
        desc = whole;
        return true;
    }
    // On the fallback, facedetect keeps whatever desc held before the call, since the old layout
    // has no such element; false comes back only when both reads fail.
    return try_deserialize<ken_burns_desc_without_face_serialize>(text, desc, ken_burns_root);
}

bool deserialize_impl(const std::string& text, slide_properties_t& properties)
{
    // Slide properties have a single layout, so no fallback is tried.
    return try_deserialize<slide_properties_serialize>(text, properties, slide_properties_root);
}

} // namespace orvane::media::slideshow2
