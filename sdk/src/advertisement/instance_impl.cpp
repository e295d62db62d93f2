// instance_impl
#include "advertisement/instance_impl.h"

#include "orvane/encoding.h"

namespace orvane::advertisement {

instance::~instance() = default;

// Members initialise in declaration order, so text_ is converted from `text` before textUtf8_
// moves it away.
instance_impl::instance_impl(std::string id, std::string url, std::string text, std::string bannerUrl)
    : id_(std::move(id)),
      url_(std::move(url)),
      text_(utf8_to_utf16(text)),
      textUtf8_(std::move(text)),
      bannerUrl_(std::move(bannerUrl))
{
}

} // namespace orvane::advertisement
