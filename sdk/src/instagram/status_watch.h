#pragma once
// Whether an answer reports success: its text is JSON whose outermost
// object has a "status" equal to "ok" in any letter case, as the streaming
// status reader reads it. The session asks this of every answer, so a text
// that cannot hold the key is told without reading it.

#include <string>

namespace orvane::instagram {

bool statusIsOk(const std::string& body);

} // namespace orvane::instagram
