#pragma once

#include "orvane/key_value_map.h"

#include <string>

namespace orvane {

// jsonToKeyValue that tells a damaged text apart: false, and `map` left as
// it was, when the text is not JSON.
bool readKeyValueJson(const std::string& text, KeyValueMap& map);

} // namespace orvane
