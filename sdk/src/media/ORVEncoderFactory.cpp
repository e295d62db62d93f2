#include "media/ORVEncoderFactory.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>

#include <vector>

namespace orvane::media {

std::string registered_encoder_name(const std::string& name)
{
    // Empty pieces are kept: "orvane//ffmpeg" names the registered name "".
    std::vector<std::string> pieces;
    boost::split(pieces, name, boost::is_any_of("/"));
    if (pieces.front() != "orvane" || pieces.size() < 2)
        BOOST_THROW_EXCEPTION(errors::invalid_operation());
    return pieces[1];
}

} // namespace orvane::media
