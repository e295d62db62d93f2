/*
 * A string-keyed settings map behind a pimpl, handed out through shared pointers so that setters
 * can return the object for chaining. All writes go into one std::map, so keys are unique and
 * iteration runs in key order. Reads of a missing key give an empty string or none. Iteration
 * wraps the map's iterators in heap-allocated positions that map_iterator consumes.
 */
#include "orvane/media/media_settings.h"

#include "map_iterator_impl.h"

#include <boost/algorithm/string/replace.hpp>
#include <boost/make_shared.hpp>

#include <map>
#include <ostream>

namespace orvane {

class media_settings_impl {
public:
    std::map<std::string, std::string> pairs;
};

struct media_settings::position {
    std::map<std::string, std::string>::const_iterator it;
};

// Explicit instantiation, so the iterator's code is generated here next to the position type it
// uses.
template class map_iterator<const media_settings::value_type, media_settings::position>;

media_settings::media_settings() : impl_(new media_settings_impl) {}
media_settings::~media_settings() { delete impl_; }

media_settings::ptr media_settings::create()
{
    // Objects are made only through shared pointers, because set_param and apply_from call
    // shared_from_this.
    struct made : media_settings {};
    return boost::make_shared<made>();
}

media_settings::ptr media_settings::create(const boost::shared_ptr<const media_settings>& other)
{
    ptr copy = create();
    // A null source gives an empty settings object.
    if (other)
        copy->impl_->pairs = other->impl_->pairs;
    return copy;
}

std::string media_settings::get_param(const std::string& key) const
{
    auto it = impl_->pairs.find(key);
    // A missing key and a key set to "" both read as empty; exist or get_param_optional tells them
    // apart.
    return it == impl_->pairs.end() ? std::string() : it->second;
}

boost::optional<std::string> media_settings::get_param_optional(const std::string& key) const
{
    auto it = impl_->pairs.find(key);
    if (it == impl_->pairs.end())
        return boost::none;
    return it->second;
}

bool media_settings::exist(const std::string& key) const { return impl_->pairs.count(key) != 0; }

template <>
std::string media_settings::get_param<std::string>(const std::string& key) const
{
    return get_param(key);
}

template <>
double media_settings::get_param<double>(const std::string& key) const
{
    const std::string text = get_param(key);
    double value = 0;
    // "1.5" parses on the first try. A text failing both tries, such as "" for a missing key or
    // "abc", throws bad_lexical_cast.
    if (boost::conversion::try_lexical_convert(text, value))
        return value;
    // Values written under a decimal-comma locale: "1,5" reads as 1.5.
    return boost::lexical_cast<double>(boost::algorithm::replace_all_copy(text, ",", "."));
}

media_settings::ptr media_settings::set_param(const std::string& key, const std::string& value)
{
    ptr self = shared_from_this();
    // Overwrites any value already stored for the key.
    impl_->pairs[key] = value;
    return self;
}

media_settings::ptr media_settings::set_param(const std::string& key, const char* value)
{
    return set_param(key, std::string(value));
}

media_settings::ptr media_settings::apply_from(const media_settings& other)
{
    ptr self = shared_from_this();
    // Keys from other override ours, and keys found only here stay.
    for (const auto& pair : other.impl_->pairs)
        impl_->pairs[pair.first] = pair.second;
    return self;
}

media_settings::ptr media_settings::apply_from(const boost::shared_ptr<const media_settings>& other)
{
    if (!other)
        return shared_from_this();
    return apply_from(*other);
}

media_settings::ptr media_settings::duplicate() const
{
    ptr copy = create();
    copy->impl_->pairs = impl_->pairs;
    return copy;
}

media_settings::const_iterator media_settings::begin() const
{
    return const_iterator(std::make_unique<position>(position{impl_->pairs.begin()}));
}

media_settings::const_iterator media_settings::end() const
{
    return const_iterator(std::make_unique<position>(position{impl_->pairs.end()}));
}

std::ostream& operator<<(std::ostream& os, const media_settings& settings)
{
    os << '{';
    const char* separator = "";
    // Prints {"a":"1";"b":"2"} in key order, with keys and values written verbatim.
    for (const auto& pair : settings) {
        os << separator << '"' << pair.first << "\":\"" << pair.second << '"';
        separator = ";";
    }
    return os << '}';
}

} // namespace orvane
