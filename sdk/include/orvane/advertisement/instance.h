#pragma once
// orvane::advertisement::instance: one advertisement of the catalogue as the
// caller gets it from provider::advertise.

#include "orvane/interface_base.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::advertisement {

class instance : public interface_base {
public:
    virtual const std::string& id() const = 0;
    // The link the advertisement opens.
    virtual const std::string& url() const = 0;
    virtual const std::wstring& text() const = 0;
    virtual const std::string& text_utf8() const = 0;
    // The address of the banner picture; may be "".
    virtual const std::string& banner_url() const = 0;
    // Always empty: the banner is fetched by the caller.
    virtual const std::vector<std::uint8_t>& data() const = 0;
    virtual ~instance();
};

} // namespace orvane::advertisement
