#pragma once
// Where a photo's bytes come from (a UTF-8 file path, or JPEG bytes already in
// memory) and how it is shown. The path wins when both are set. Copies share
// the byte buffer; the buffer is not part of the text form.

#include "orvane/image/image_transform.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace orvane::image {

class photo_desc {
public:
    using buffer_ptr = boost::shared_ptr<std::vector<unsigned char>>;

    photo_desc() = default;
    explicit photo_desc(std::string url, image_transform transform = {})
        : url_(std::move(url)), transform_(transform) {}

    std::string get_url() const { return url_; }
    void set_url(const std::string& url) { url_ = url; }

    const image_transform& get_transform() const { return transform_; }
    void set_transform(const image_transform& transform) { transform_ = transform; }

    buffer_ptr getBuffer() const { return buffer_; }
    void setBuffer(buffer_ptr buffer) { buffer_ = std::move(buffer); }

private:
    std::string url_;
    image_transform transform_;
    buffer_ptr buffer_;
};

// Base64 text of the "PhotoDesc" XML archive (path and nested transform
// archive); "" when anything fails.
std::string serialize_impl(const photo_desc& desc);
// Loads in place; false when anything fails. A damaged inner transform archive
// keeps the old transform and still answers true.
bool deserialize_impl(const std::string& text, photo_desc& desc);

} // namespace orvane::image
