#include "instagram/status_watch.h"

#include "orvane/instagram/answer_parsers.h"

namespace orvane::instagram {

bool statusIsOk(const std::string& body)
{
    // The key is written out, or escaped ("\u0073tatus"), which the guard
    // leaves to the reader.
    if (body.find("status") == std::string::npos && body.find("\\u") == std::string::npos)
        return false;
    try {
        StatusDescription status;
        parseStatusJson(body, status);
        return status.isOk.value_or(false);
    } catch (const std::exception&) {
        // Not JSON (a page): no status.
        return false;
    }
}

} // namespace orvane::instagram
