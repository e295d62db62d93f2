/*
 * Holds one chosen advertisement as fixed values that the instance interface returns by reference.
 * The text is kept both as a wide string and as UTF-8, so either accessor answers without
 * converting.
 */
#pragma once
// instance_impl: the advertisement handed to the caller, its texts copied
// from the catalogue's rotation.

#include "orvane/advertisement/instance.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane::advertisement {

class instance_impl : public instance {
public:
    instance_impl(std::string id, std::string url, std::string text, std::string bannerUrl);

    const std::string& id() const override { return id_; }
    const std::string& url() const override { return url_; }
    const std::wstring& text() const override { return text_; }
    const std::string& text_utf8() const override { return textUtf8_; }
    const std::string& banner_url() const override { return bannerUrl_; }
    const std::vector<std::uint8_t>& data() const override { return data_; }

private:
    std::string id_;
    std::string url_;
    // Must stay declared before textUtf8_: the constructor reads `text` for this member before
    // moving it into textUtf8_.
    std::wstring text_;
    std::string textUtf8_;
    std::string bannerUrl_;
    std::vector<std::uint8_t> data_;
};

} // namespace orvane::advertisement
