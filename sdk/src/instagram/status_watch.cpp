#include "instagram/status_watch.h"

#include "orvane/instagram/answer_parsers.h"

namespace orvane::instagram {

bool statusIsOk(const std::string& body)
{
    // The key is written out, or escaped ("\u0073tatus"), which the guard
    // leaves to the reader.
    if (body.find("status") == std::string::npos && body.find("\\u") == std::string::npos)
        return false;
    // Only an outermost object has members: a page or a list has no status.
    const auto first = body.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || body[first] != '{')
        return false;
    // Streamed: the answers of the feeds run to hundreds of kilobytes, and
    // only one value of their outermost object counts.
    StatusDescription status;
    return parseStatusJsonV1(body, status) && status.isOk.value_or(false);
}

} // namespace orvane::instagram
