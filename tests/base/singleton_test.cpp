/*
 * Tests for the singleton bases. SafeSingleton builds its object lazily on the first instance()
 * call, in the application's thread and with no parent. SafeSingletonWithArgs never builds from
 * instance(). initialize() creates it once, and later calls keep the first object and its
 * arguments. Destroying the application object deletes all of them in reverse order of creation,
 * which the death test observes through the destructors appending to a shared string.
 */
#include "Base/SafeSingleton.h"

#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The destructors below append to this string, so the death test can read the order in which the
// singletons were deleted.
std::string& deletions()
{
    static std::string order;
    return order;
}

class FirstService : public Base::SafeSingleton<FirstService> {
protected:
    // Protected constructors leave creation to the base template.
    FirstService() = default;
    ~FirstService() override { deletions() += "first;"; }
};

class SecondService : public Base::SafeSingleton<SecondService> {
protected:
    SecondService() = default;
    ~SecondService() override { deletions() += "second;"; }
};

class Configured : public Base::SafeSingletonWithArgs<Configured> {
public:
    QString name() const { return name_; }

protected:
    // The int argument exists only to show that initialize forwards several arguments. It is not
    // stored.
    Configured(QString name, int) : name_(std::move(name)) {}
    ~Configured() override { deletions() += "configured;"; }

private:
    QString name_;
};

} // namespace

TEST(QtBaseSingleton, InstanceIsCreatedOnceAndLivesInTheGuiThread)
{
    FirstService* first = FirstService::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(FirstService::instance(), first);
    EXPECT_EQ(first->thread(), qApp->thread());
    EXPECT_EQ(first->parent(), nullptr);
}

TEST(QtBaseSingleton, InitializeOnceKeepsTheFirstObject)
{
    // This relies on no earlier test in this process having initialized Configured.
    EXPECT_EQ(Configured::instance(), nullptr) << "never created by instance()";
    Configured::initialize(QStringLiteral("first"), 1);
    Configured* made = Configured::instance();
    ASSERT_NE(made, nullptr);
    // The second call is ignored: the pointer stays the same and the name stays "first".
    Configured::initialize(QStringLiteral("second"), 2);
    EXPECT_EQ(Configured::instance(), made);
    EXPECT_EQ(made->name(), "first");
}

TEST(QtBaseSingletonDeathTest, DeletedInReverseOrderWhenTheApplicationObjectGoes)
{
    // In a fresh child process (re-run, so no singleton exists yet), whose
    // application object is destroyed, and the singletons with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Calling the application's destructor explicitly makes Qt run its post-routines, which delete
    // the singletons. std::_Exit then ends the child without static destructors, so the already
    // destroyed application is not destroyed again. The empty matcher accepts any stderr, so the
    // diagnostic printed on failure never affects the result.
    EXPECT_EXIT(
        {
            deletions().clear();
            FirstService::instance();
            SecondService::instance();
            Configured::initialize(QStringLiteral("x"), 0);
            QPointer<QObject> first = FirstService::instance();
            qApp->~QApplication();
            const bool gone = first.isNull() && !FirstService::instance()
                              && !SecondService::instance() && !Configured::instance();
            // Post-routines run in reverse order of registration.
            const bool ordered = deletions() == "configured;second;first;";
            if (!ordered)
                fprintf(stderr, "deleted: %s\n", deletions().c_str());
            std::_Exit(gone && ordered ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
