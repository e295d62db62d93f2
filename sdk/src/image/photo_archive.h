#pragma once
// Boost.Serialization wrappers of the image value types (class version 0,
// saved as plain objects). Element names are part of stored slideshows:
// "correct_orientantion" is spelled so.

#include "orvane/image/photo_desc.h"

#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>

#include <string>

namespace orvane::image {

template <class T>
class image_transform_serialize {
public:
    explicit image_transform_serialize(T* value) : value_(value) {}

    template <class Archive>
    void save(Archive& archive, unsigned int) const
    {
        const int rotation = value_->rotation;
        const bool correct = value_->correct_orientation;
        archive << boost::serialization::make_nvp("rotate", rotation);
        archive << boost::serialization::make_nvp("correct_orientantion", correct);
    }

    template <class Archive>
    void load(Archive& archive, unsigned int)
    {
        int rotation = 0;
        archive >> boost::serialization::make_nvp("rotate", rotation);
        value_->rotation = static_cast<image_transform::rotate::type>(rotation);
        archive >> boost::serialization::make_nvp("correct_orientantion", value_->correct_orientation);
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    T* value_;
};

// The transform travels as the complete Base64 text of its own archive.
template <class T>
class photo_desc_serialize {
public:
    explicit photo_desc_serialize(T* value) : value_(value) {}

    template <class Archive>
    void save(Archive& archive, unsigned int) const
    {
        const std::string url = value_->get_url();
        const std::string transform = serialize_impl(value_->get_transform());
        archive << boost::serialization::make_nvp("url", url);
        archive << boost::serialization::make_nvp("transform", transform);
    }

    // A damaged inner archive leaves the transform as it was.
    template <class Archive>
    void load(Archive& archive, unsigned int)
    {
        std::string url;
        archive >> boost::serialization::make_nvp("url", url);
        value_->set_url(url);
        std::string transformText;
        archive >> boost::serialization::make_nvp("transform", transformText);
        image_transform transform = value_->get_transform();
        deserialize_impl(transformText, transform);
        value_->set_transform(transform);
    }

    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    T* value_;
};

} // namespace orvane::image
