/*
 * Builds a UTF-8 locale on the first call and returns that same locale afterwards.
 */
#include "orvane/locale.h"

#include <boost/locale/generator.hpp>

namespace orvane {

const std::locale& classic_utf8()
{
    static const std::locale utf8 = boost::locale::generator().generate(std::locale::classic(), "en-us.utf8");
    return utf8;
}

} // namespace orvane
