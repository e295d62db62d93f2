#pragma once
// A set of named string attributes that an object carries and can save as
// one text and restore from it. The text is flat JSON whose values are
// "_BASE64_" + the Base64 of the value bytes, so any bytes come back as
// they were: {"k":"_BASE64_dg=="} for k = v.

#include "orvane/key_value_map.h"

#include <string>

namespace orvane {

class EnableAttribute {
public:
    // An empty value removes the attribute.
    void setAttribute(const std::string& name, const std::string& value);
    // "" when the attribute is not set.
    std::string getAttribute(const std::string& name) const;

    std::string serializeAttributes() const;
    // Replaces all attributes by those of a saved text; an empty text
    // changes nothing. A damaged text changes nothing either: false, and a
    // warning in the application log.
    bool deserializeAttributes(const std::string& text);

private:
    KeyValueMap attributes_;
};

} // namespace orvane
