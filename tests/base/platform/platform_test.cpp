// Base::Platform, Base::Region, Base::QtUtils.
#include "Base/Platform.h"
#include "Base/QtUtils.h"
#include "Base/Region.h"

#include <QSysInfo>

#include "support/qt/qt_print.h"

#include <gtest/gtest.h>

namespace {

using Base::Platform;
using Base::Region;

TEST(Platform, AnswersForLinux)
{
    EXPECT_EQ(Platform::os(), QStringLiteral("linux"));
    EXPECT_EQ(Platform::platform(), QStringLiteral("linux-64"));
    EXPECT_TRUE(Platform::isLinux());
    EXPECT_FALSE(Platform::isMac());
    EXPECT_FALSE(Platform::isWindows());
    EXPECT_EQ(Platform::macVersion(), Platform::UnknownMacVersion);
    EXPECT_EQ(Platform::windowsVersion(), Platform::UnknownWindowsVersion);
    // The architecture is checked only on x86_64 machines, so the case still passes on other
    // processors.
    if (QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64")) {
        EXPECT_EQ(Platform::architecture(), Platform::X64);
    }
    EXPECT_FALSE(Platform::version().isEmpty());
}

TEST(Platform, EnumerationsAreKnownToTheMetaTypeSystem)
{
    // QMetaType::type returns 0 for an unregistered name, so each enum must be registered under
    // its fully qualified name.
    for (const char* name : {"Base::Platform::Architecture", "Base::Platform::WindowsVersion",
                             "Base::Platform::MacVersion"})
        EXPECT_NE(QMetaType::type(name), 0) << name;
}

TEST(Platform, ReadsVersionAndDistributionFromOsRelease)
{
    const QByteArray debian = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                              "VERSION_ID=\"12\"\nID=debian\n";
    // Double or single quotes around a value are stripped before it is returned.
    EXPECT_EQ(Platform::versionFromOsRelease(debian), QStringLiteral("12"));
    EXPECT_EQ(Platform::distributionIdFromOsRelease(debian), QStringLiteral("debian"));
    const QByteArray ubuntu = "ID=ubuntu\nID_LIKE=debian\nVERSION_ID='22.04'\n";
    EXPECT_EQ(Platform::versionFromOsRelease(ubuntu), QStringLiteral("22.04"));
    EXPECT_EQ(Platform::distributionIdFromOsRelease(ubuntu), QStringLiteral("ubuntu"));
    // Without VERSION_ID the version is empty; BUILD_ID is not used in its place.
    EXPECT_EQ(Platform::versionFromOsRelease("ID=arch\nBUILD_ID=rolling\n"), QString());
}

TEST(Region, CountryFromTheRegionCode)
{
    // Unknown codes fall back by the flag: with false to the system locale's country, with true to
    // AnyCountry.
    const QLocale::Country system = QLocale::system().country();
    EXPECT_EQ(Region::countryFromCode(QStringLiteral("DE"), false), QLocale::Germany);
    // Two-letter codes match in either case, and with the flag set a numeric region code is
    // accepted too.
    EXPECT_EQ(Region::countryFromCode(QStringLiteral("de"), false), QLocale::Germany);
    EXPECT_EQ(Region::countryFromCode(QStringLiteral("419"), true), QLocale::LatinAmerica);
    for (const char* unknown : {"D", "QQ", "ZZ", "", "DEUT"}) {
        EXPECT_EQ(Region::countryFromCode(QString::fromLatin1(unknown), false), system) << unknown;
        EXPECT_EQ(Region::countryFromCode(QString::fromLatin1(unknown), true), QLocale::AnyCountry) << unknown;
    }
}

TEST(Region, CountryFromTheLocaleEnvironment)
{
    const QByteArray saved = qgetenv("LC_ALL");
    // The region after '_' is read, and the encoding and modifier after it are ignored; a "C"
    // locale has no region, giving AnyCountry.
    qputenv("LC_ALL", "pt_BR.UTF-8@latin");
    EXPECT_EQ(Region::country(true), QLocale::Brazil);
    qputenv("LC_ALL", "C.UTF-8");
    EXPECT_EQ(Region::country(true), QLocale::AnyCountry);
    qputenv("LC_ALL", saved);
}

TEST(QtUtils, MergeOverwritesAndCmergeLeavesTheTargetAlone)
{
    QVariantMap target{{"a", 1}, {"b", 2}};
    const QVariantMap source{{"b", 3}, {"c", 4}};
    const QVariantMap expected{{"a", 1}, {"b", 3}, {"c", 4}};
    // cmerge returns a merged copy and leaves the target alone, while merge changes the target in
    // place; in both, the source wins on the shared key, so "b" goes from 2 to 3.
    EXPECT_EQ(Base::QtUtils::cmerge(target, source), expected);
    EXPECT_EQ(target, (QVariantMap{{"a", 1}, {"b", 2}}));
    EXPECT_EQ(Base::QtUtils::merge(target, source), expected);
    EXPECT_EQ(target, expected);
}

} // namespace
