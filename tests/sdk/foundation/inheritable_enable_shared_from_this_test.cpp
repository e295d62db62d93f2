/*
 * Checks two things about a class that combines several inheritable_enable_shared_from_this
 * mixins. Pointers handed out from each base share one owner. Calling shared_from_this on an
 * object that no shared_ptr owns throws boost::bad_weak_ptr.
 */
#include "orvane/inheritable_enable_shared_from_this.h"

#include <boost/make_shared.hpp>
#include <boost/smart_ptr/bad_weak_ptr.hpp>
#include <gtest/gtest.h>

namespace {

struct Context : orvane::inheritable_enable_shared_from_this<Context> {
    virtual ~Context() = default;
};

struct Worker : orvane::inheritable_enable_shared_from_this<Worker> {
    virtual ~Worker() = default;
};

// Both bases also expose shared_from_this, so the using-declaration picks Core's version for
// unqualified calls.
struct Core : Context, Worker, orvane::inheritable_enable_shared_from_this<Core> {
    using orvane::inheritable_enable_shared_from_this<Core>::shared_from_this;
};

} // namespace

TEST(InheritableEnableSharedFromThis, MixinsCombinedShareOneOwner)
{
    auto core = boost::make_shared<Core>();

    boost::shared_ptr<Context> context = core->Context::shared_from_this();
    boost::shared_ptr<Worker> worker = core->Worker::shared_from_this();
    boost::shared_ptr<Core> self = core->shared_from_this();

    EXPECT_EQ(context.get(), static_cast<Context*>(core.get()));
    EXPECT_EQ(worker.get(), static_cast<Worker*>(core.get()));
    EXPECT_EQ(self, core);
    // One weak self-reference: every pointer shares the owner's count.
    EXPECT_EQ(core.use_count(), 4);
    // Neither pointer orders before the other by owner, so both use the same control block.
    EXPECT_FALSE(context.owner_before(core) || core.owner_before(context));
}

TEST(InheritableEnableSharedFromThis, ThrowsWithoutOwner)
{
    Core unowned;
    EXPECT_THROW(unowned.shared_from_this(), boost::bad_weak_ptr);
    EXPECT_THROW(unowned.Context::shared_from_this(), boost::bad_weak_ptr);
}
