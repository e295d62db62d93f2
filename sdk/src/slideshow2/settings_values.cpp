/*
 * Turns a settings key's text into a count or a flag, returning the caller's fallback when the
 * text is empty.
 */
#include "settings_values.h"

#include "orvane/media/media_settings.h"

#include <boost/lexical_cast.hpp>
#include <boost/throw_exception.hpp>

namespace orvane::media::slideshow2 {

unsigned long read_count(const media_settings& settings, const std::string& key, unsigned long fallback)
{
    const std::string text = settings.get_param(key);
    if (text.empty())
        return fallback;
    // A '-' anywhere rejects the text, so "-1" throws instead of becoming a huge count.
    if (text.find('-') != std::string::npos)
        BOOST_THROW_EXCEPTION(boost::bad_lexical_cast(typeid(std::string), typeid(unsigned long)));
    return boost::lexical_cast<unsigned long>(text);
}

bool read_flag(const media_settings& settings, const std::string& key, bool fallback)
{
    const std::string text = settings.get_param(key);
    return text.empty() ? fallback : boost::lexical_cast<bool>(text);
}

} // namespace orvane::media::slideshow2
