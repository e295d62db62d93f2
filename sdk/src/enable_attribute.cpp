/*
 * Keeps named string attributes in a KeyValueMap and moves them to and from JSON text. Values are
 * held raw. serializeAttributes base64-encodes each one behind a marker prefix, and
 * deserializeAttributes strips the marker and decodes, replacing the whole map only when the text
 * parses.
 */
#include "orvane/enable_attribute.h"

#include "key_value_json.h"
#include "orvane/base64.h"
#include "orvane/log2.h"

namespace orvane {

namespace {

// Tells deserializeAttributes that a value was base64-encoded; values read without it are kept as
// they are.
const std::string base64Mark = "_BASE64_";

}

void EnableAttribute::setAttribute(const std::string& name, const std::string& value)
{
    // An empty value removes the name, so setAttribute never stores an empty value.
    if (value.empty())
        attributes_.erase(name);
    else
        attributes_.set(name, value);
}

std::string EnableAttribute::getAttribute(const std::string& name) const
{
    return attributes_.get(name);
}

std::string EnableAttribute::serializeAttributes() const
{
    KeyValueMap encoded;
    for (const auto& [name, value] : attributes_) {
        encoded.set(name, base64Mark + utils::base64_encode(reinterpret_cast<const unsigned char*>(value.data()),
                                                            static_cast<unsigned int>(value.size())));
    }
    return keyValueToJson(encoded);
}

bool EnableAttribute::deserializeAttributes(const std::string& text)
{
    // Empty text counts as success and leaves the current attributes unchanged.
    if (text.empty())
        return true;
    KeyValueMap read;
    if (!readKeyValueJson(text, read)) {
        Log2::write_impl(severity::warning, "Saved attributes are damaged (" + std::to_string(text.size()) +
                                                " bytes); the current attributes are kept");
        return false;
    }
    for (auto& entry : read) {
        // Compares only the first marker-length characters; a value shorter than the marker does
        // not match and stays as read.
        if (entry.second.compare(0, base64Mark.size(), base64Mark) == 0)
            entry.second = utils::base64_decode(entry.second.substr(base64Mark.size()));
    }
    // The swap comes after every value is decoded, so the old attributes are replaced all at once
    // or not at all.
    attributes_.swap(read);
    return true;
}

} // namespace orvane
