#pragma once
// MakeSharedHelper: reaches a protected constructor, so that
// boost::make_shared still makes one allocation (object and count together)
// for classes that exist only as shared objects:
//
//   return boost::make_shared<MakeSharedHelper<Meter>>(io, period);

#include <utility>

namespace orvane {

template <typename T>
class MakeSharedHelper : public T {
public:
    template <typename... Args>
    explicit MakeSharedHelper(Args&&... args) : T(std::forward<Args>(args)...)
    {
    }
};

} // namespace orvane
