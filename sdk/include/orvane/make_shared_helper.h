#pragma once
// orvane::MakeSharedHelper
#include <utility>

namespace orvane {

// Reaches a protected constructor, so that boost::make_shared still makes one
// allocation for objects that exist only as shared objects, and so that the
// Qt-side singletons can keep their constructors protected.
template <typename T>
class MakeSharedHelper : public T {
public:
    template <typename... Args>
    explicit MakeSharedHelper(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }
};

} // namespace orvane
