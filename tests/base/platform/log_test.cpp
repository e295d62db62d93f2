// Base::Log: channel filters from the "log" option, records in the file.
#include "Base/Log.h"

#include "support/file_contents.h"

#include "support/qt/qt_print.h"

#include <gtest/gtest.h>

using Base::Log;
using orvane::severity;

namespace {

// One parsing case: the raw "log" option and the channel filters expected from it, in order.
struct FilterCase {
    const char* option;                                    // the "log" value
    std::vector<Log::ChannelFilter> expected;
};

void PrintTo(const FilterCase& c, std::ostream* out) { *out << '"' << c.option << '"'; }

class ChannelFilters : public testing::TestWithParam<FilterCase> {};

TEST_P(ChannelFilters, ParseLikeTheCommandLine)
{
    // Splitting keeps empty parts, so rows such as "a=w;;b=i" check that the parser itself skips
    // the empty entry.
    const QStringList entries = QString::fromUtf8(GetParam().option).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    EXPECT_EQ(Log::parseChannelFilters(entries), GetParam().expected);
}

// The rows expect a channel with no level, or with an unknown or wrongly cased word, to get trace;
// single letters and full words to both name a level; a repeated channel to be kept twice in
// order; an empty channel name to be accepted; and non-ASCII names to come back as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Log, ChannelFilters,
    testing::Values(FilterCase{"net=debug;ui", {{"net", severity::debug}, {"ui", severity::trace}}},
                    FilterCase{"x=Debug", {{"x", severity::trace}}},              // case-sensitive words
                    FilterCase{"a=e=f", {{"a", severity::error}}},                // parts after the second ignored
                    FilterCase{"=error", {{"", severity::error}}},                // the empty channel name
                    FilterCase{"a=w;;b=i", {{"a", severity::warning}, {"b", severity::info}}},
                    FilterCase{"", {}},                                           // no option: nothing registered
                    FilterCase{"c=f;c=t", {{"c", severity::fatal}, {"c", severity::trace}}},
                    FilterCase{"ü=fatal", {{"\xc3\xbc", severity::fatal}}}));

TEST(Log, WritesThroughTheFiltersIntoTheApplicationLog)
{
    // Nothing has been initialised yet, since main() runs each case in a process of its own.
    EXPECT_TRUE(Log::logFile().isEmpty());
    EXPECT_EQ(Log::instance(), nullptr);
    Log::initialize(QStringList{QStringLiteral("net=trace"), QStringLiteral("quiet=error")});
    ASSERT_NE(Log::instance(), nullptr);
    const QString file = Log::logFile();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(file.contains(QStringLiteral("/qtplatform/app_")));

    Log::trace(QStringLiteral("trace without channel"));                   // below the default debug
    Log::trace(QStringLiteral("net"), QStringLiteral("trace on net"));
    Log::warning(QStringLiteral("quiet"), QStringLiteral("warning on quiet"));
    Log::error(QStringLiteral("quiet"), QStringLiteral("error on quiet"));
    Log::debug(QStringLiteral("debug without channel"));
    // write is called by name through the meta-object system with only a channel and a message;
    // the record is expected at info level under that channel.
    QMetaObject::invokeMethod(Log::instance(), "write", Q_ARG(QString, QStringLiteral("CrashDump")),
                              Q_ARG(QString, QStringLiteral("invoked without level")));
    Log::shutdown();

    const std::string text = framory::test::readFile(file.toStdString());
    // The file is read only after shutdown. The untagged trace falls below the default debug
    // level, and "quiet=error" drops the warning but keeps the error.
    EXPECT_EQ(text.find("trace without channel"), std::string::npos);
    EXPECT_EQ(text.find("warning on quiet"), std::string::npos);
    EXPECT_NE(text.find("[trace] [net]"), std::string::npos) << text;
    EXPECT_NE(text.find("trace on net"), std::string::npos);
    EXPECT_NE(text.find("error on quiet"), std::string::npos);
    EXPECT_NE(text.find("[debug]"), std::string::npos);
    EXPECT_NE(text.find("[info] [CrashDump]"), std::string::npos) << text;
}

} // namespace
