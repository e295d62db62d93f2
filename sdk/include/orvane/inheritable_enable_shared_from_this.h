#pragma once
// inheritable_enable_shared_from_this<T>: shared_from_this() for classes that
// are derived from and combined. Every mixin shares one virtual base, so an
// object made of several of them keeps one weak self-reference:
//
//   class Core : public AsyncContext,        // inheritable_…<AsyncContext>
//                public inheritable_enable_shared_from_this<Core> { … };
//   boost::shared_ptr<Core> core = …;
//   core->AsyncContext::shared_from_this();  // a shared_ptr<AsyncContext>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

namespace orvane {

class MultipleInheritableEnableSharedFromThis
    : public boost::enable_shared_from_this<MultipleInheritableEnableSharedFromThis> {
public:
    virtual ~MultipleInheritableEnableSharedFromThis() = default;
};

template <typename T>
class inheritable_enable_shared_from_this : public virtual MultipleInheritableEnableSharedFromThis {
public:
    // Throws boost::bad_weak_ptr when no shared_ptr owns the object; an empty
    // pointer when the object is not a T.
    boost::shared_ptr<T> shared_from_this()
    {
        return boost::dynamic_pointer_cast<T>(MultipleInheritableEnableSharedFromThis::shared_from_this());
    }

    boost::shared_ptr<const T> shared_from_this() const
    {
        return boost::dynamic_pointer_cast<const T>(MultipleInheritableEnableSharedFromThis::shared_from_this());
    }
};

} // namespace orvane
