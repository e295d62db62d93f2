#pragma once
// Bases of the media library's facades and of their implementation objects.
// A facade owns its implementation through a plain pointer and deletes it in
// its destructor; callers hold facades by boost::shared_ptr.

#include <boost/noncopyable.hpp>

namespace orvane {

// Empty private base of every public media facade.
class interface_base {
protected:
    interface_base() = default;
    ~interface_base() = default;
};

// Base of the implementation interfaces: one owner each, never copied.
class impl_base : private boost::noncopyable {
protected:
    impl_base() = default;
    ~impl_base() = default;
};

} // namespace orvane
