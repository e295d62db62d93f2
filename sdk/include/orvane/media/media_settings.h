#pragma once
// The string-to-string map that configures every media object. Values are
// text; typed reads and writes convert with boost::lexical_cast rules.
//
//     auto s = media_settings::create<int>("video-frame-rate", 25);
//     s->set_param("audio-codec", "aac")->set_param<double>("gain", 0.5);
//     int fps = s->get_param<int>("video-frame-rate");   // throws bad_lexical_cast on bad text

#include "orvane/map_iterator.h"

#include <boost/enable_shared_from_this.hpp>
#include <boost/lexical_cast.hpp>
#include <boost/optional.hpp>
#include <boost/shared_ptr.hpp>

#include <iosfwd>
#include <string>
#include <utility>

namespace orvane {

class media_settings_impl;

class media_settings : public boost::enable_shared_from_this<media_settings> {
public:
    using ptr = boost::shared_ptr<media_settings>;
    using value_type = std::pair<const std::string, std::string>;

    // Ascending key order; dereferencing gives the stored (key, value) pair.
    struct position;
    using const_iterator = map_iterator<const value_type, position>;

    static ptr create();
    // A copy of every pair of `other`; an empty map for null.
    static ptr create(const boost::shared_ptr<const media_settings>& other);
    template <typename T>
    static ptr create(const std::string& key, const T& value)
    {
        return create()->set_param<T>(key, value);
    }

    virtual ~media_settings();
    media_settings(const media_settings&) = delete;
    media_settings& operator=(const media_settings&) = delete;

    // The stored value; "" when the key is absent.
    std::string get_param(const std::string& key) const;
    boost::optional<std::string> get_param_optional(const std::string& key) const;
    bool exist(const std::string& key) const;

    // The value converted to T; an absent key reads as "". A double that does
    // not convert is tried once more with every "," replaced by ".".
    template <typename T>
    T get_param(const std::string& key) const
    {
        return boost::lexical_cast<T>(get_param(key));
    }

    // `def` when the value is empty (absent or stored empty).
    template <typename T>
    T get_param_or(const std::string& key, const T& def) const
    {
        const std::string text = get_param(key);
        return text.empty() ? def : get_param<T>(key);
    }

    ptr set_param(const std::string& key, const std::string& value);
    ptr set_param(const std::string& key, const char* value);
    // Doubles are written "%.17g" (25.0 as 25, 0.1 as 0.10000000000000001).
    template <typename T>
    ptr set_param(const std::string& key, const T& value)
    {
        return set_param(key, boost::lexical_cast<std::string>(value));
    }

    // Copies every pair of `other` over this map; keys it lacks stay.
    ptr apply_from(const media_settings& other);
    ptr apply_from(const boost::shared_ptr<const media_settings>& other);

    ptr duplicate() const;
    ptr clone() const { return duplicate(); }

    const_iterator begin() const;
    const_iterator end() const;

protected:
    media_settings();

private:
    media_settings_impl* impl_;
};

using media_settings_ptr = boost::shared_ptr<media_settings>;

template <>
std::string media_settings::get_param<std::string>(const std::string& key) const;
template <>
double media_settings::get_param<double>(const std::string& key) const;

// {"audio-codec":"aac";"video-frame-rate":"25"}; keys and values unescaped.
std::ostream& operator<<(std::ostream& os, const media_settings& settings);

} // namespace orvane
