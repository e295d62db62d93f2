// The JSON readers over answers of web services: the event reader in both
// path modes, the tree parser and the tolerant helpers over what it gives.
#include "orvane/jsmn/parser.h"
#include "orvane/json.h"
#include "key_value_json.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int length = static_cast<int>(text.size());

    for (bool indexMode : {false, true}) {
        struct Reader : orvane::jsmn::ParserSax {
            using ParserSax::ParserSax;
            size_t pathBytes = 0;
            void onElement(const std::string& path, const orvane::jsmn::JsonValue& value) override
            {
                pathBytes += path.size();
                value.isNull();
                value.isTrue();
            }
        } reader(indexMode);
        reader.parse(text);
    }
    orvane::jsmn::ParseJsonResponseEx ex(
        [](const std::string&, const boost::optional<std::string>& value) { orvane::jsmn::boolValue(value); },
        [length](const std::string&, int start, int end) {
            if (start < 0 || start >= end || end > length)
                __builtin_trap();   // an object range outside the text
        });
    ex.parse(text);

    orvane::KeyValueMap map;
    orvane::readKeyValueJson(text, map);

    const nlohmann::json tree = orvane::json::tryParse(text);
    orvane::json::iterate_recursive(tree, 0, [](const std::string& key, int, const nlohmann::json& element) {
        orvane::json::tryGet(element, key, "");
        orvane::json::exists(element, key);
        return true;
    });
    return 0;
}
