/*
 * PropertyChangedSignalArgs copied out of a propertyChanged handler keep the property name and the
 * new and old values after the emitter is destroyed. Their sender() then reads null instead of
 * pointing at the dead object. SignalBlocker blocks an object's signals for its scope and restores
 * whatever blocked state it found. Nested blockers therefore unwind correctly, and a destroyed or
 * null object is left alone.
 */
#include "Base/NotifyObject.h"
#include "Base/SignalBlocker.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using Base::PropertyChangedSignalArgs;

TEST(QtBaseSignalArgs, SenderReadsNullOnceEmitterIsGoneButValuesStay)
{
    auto emitter = std::make_unique<Base::NotifyObject>();
    std::unique_ptr<PropertyChangedSignalArgs> kept;
    QObject::connect(emitter.get(), &Base::NotifyObject::propertyChanged,
                     [&](const PropertyChangedSignalArgs& args) { kept = std::make_unique<PropertyChangedSignalArgs>(args); });
    emitter->emitPropertyChanged("title", QString("new"), QString("old"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->sender(), emitter.get());
    emitter.reset();
    EXPECT_EQ(kept->sender(), nullptr);
    EXPECT_EQ(kept->property(), "title");
    EXPECT_EQ(kept->value(), QVariant("new"));
    EXPECT_EQ(kept->oldValue(), QVariant("old"));
}

TEST(QtBaseSignalBlocker, RestoresThePreviousBlockedState)
{
    QObject object;
    {
        // Each blocker records the state it found. The inner one restores "blocked", and only the
        // outer one restores "not blocked".
        Base::SignalBlocker outer(&object);
        {
            Base::SignalBlocker inner(&object);
            EXPECT_TRUE(object.signalsBlocked());
        }
        EXPECT_TRUE(object.signalsBlocked()) << "the outer blocker still holds";
    }
    EXPECT_FALSE(object.signalsBlocked());

    object.blockSignals(true);
    { Base::SignalBlocker blocker(&object); }
    EXPECT_TRUE(object.signalsBlocked()) << "blocked before, blocked after";
}

TEST(QtBaseSignalBlocker, ToleratesNullAndDestroyedObjects)
{
    { Base::SignalBlocker blocker(nullptr); }
    auto object = std::make_unique<QObject>();
    // The object is deleted while the blocker is still alive. The blocker's destructor, run at the
    // end of the test, must not touch it.
    Base::SignalBlocker blocker(object.get());
    EXPECT_TRUE(object->signalsBlocked());
    object.reset(); // the blocker's end must not touch it
}
