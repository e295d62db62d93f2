#pragma once
// A request's headers as "Name: value" lines, in order.
#include "orvane/http/http_records.h"

#include <string>
#include <vector>

namespace framory::test {

inline std::vector<std::string> headerLines(const orvane::http::HttpSimpleRequest& request)
{
    std::vector<std::string> lines;
    for (const auto& header : request.headers)
        lines.push_back(header.name + ": " + header.value);
    return lines;
}

} // namespace framory::test
