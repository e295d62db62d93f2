#pragma once
// provider::Impl: the advertisement catalogue read from its XML document,
// keeping what applies to this installation.

#include "advertisement/details.h"
#include "orvane/advertisement/provider.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvane::advertisement {

class provider::Impl {
public:
    // Documents larger than this are refused.
    static constexpr std::size_t kMaxDocumentBytes = 1 << 20;
    // Throws on a document that is not well-formed, too large or too deep.
    // Every context's random generator starts from `seed`.
    Impl(const std::string& document, const std::string& applicationId, const std::string& os,
         const std::string& version, const std::string& region, const std::string& locale, std::uint32_t seed);

    const details::application& catalogue() const { return application_; }
    boost::shared_ptr<instance> advertise(const std::string& context);

private:
    details::application application_;
};

} // namespace orvane::advertisement
