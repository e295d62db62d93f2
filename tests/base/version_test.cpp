/*
 * Checks Base::Version with gtest. isLess compares version strings part by part as signed numbers
 * and reads absent parts as zero. minimize cuts a version to two numbers, or to three when the
 * third is not zero. The last test looks up both operations in the Qt meta-object.
 */
#include "Base/Version.h"

#include <gtest/gtest.h>

using Base::Version;

TEST(QtBaseVersion, IsLessComparesNumberByNumber)
{
    struct Case { const char* lower; const char* higher; };
    const Case cases[] = {
        {"2.0.1.1055", "2.0.2"},
        {"9.9", "10.0"},        // numeric, not textual
        {"1.9.9.9", "2"},
        {"v3.0", "0.0.0.1"},    // a leading letter parses as 0.0.0.0
        {"-1", "0"},            // parts are signed
        {"1..5", "1.0.0.1"},    // "1..5" stops after the 1
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Version::isLess(c.lower, c.higher)) << c.lower << " < " << c.higher;
        EXPECT_FALSE(Version::isLess(c.higher, c.lower)) << c.higher << " !< " << c.lower;
    }
}

TEST(QtBaseVersion, EqualVersionsAreNotLess)
{
    const std::pair<const char*, const char*> equal[] = {
        {"2.0", "2.0.0.0"}, {"", "0"}, {"1-2-3", "1.2.3.0"}, {"1.2.3.4.5", "1.2.3.4"},
        {" 4.1", "4.1"}, {"4.1 beta", "4.1"},
    };
    // Only the first four parts count, "-" separates parts like ".", and a leading space or
    // trailing words leave the value unchanged, so each pair must be not-less in both orders.
    for (const auto& [a, b] : equal) {
        EXPECT_FALSE(Version::isLess(a, b)) << a << " vs " << b;
        EXPECT_FALSE(Version::isLess(b, a)) << b << " vs " << a;
    }
}

TEST(QtBaseVersion, MinimizeKeepsThirdNumberOnlyWhenSet)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2.0.1.1055", "2.0.1"}, {"2.1.0.7", "2.1"}, {"3", "3.0"}, {"", "0.0"},
        {"1-2-3", "1.2.3"}, {"1..2", "1.0"}, {"v2.5", "0.0"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(Version::minimize(in), QString(out)) << in;
}

TEST(QtBaseVersion, OperationsAreInvokableFromQml)
{
    const QMetaObject& meta = Version::staticMetaObject;
    EXPECT_GE(meta.indexOfMethod("isLess(QString,QString)"), 0);
    EXPECT_GE(meta.indexOfMethod("minimize(QString)"), 0);
}
