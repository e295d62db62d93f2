/*
 * Tests for Transform's static formatting and parsing helpers. Most outputs depend on the default
 * QLocale, so the fixture saves it in SetUp and restores it in TearDown, and use() switches it per
 * case. A few answers come from the system locale, read once per process. To cover those, one test
 * reruns this binary with US locale variables and a marker variable, and only that child runs the
 * imperial and 12-hour checks.
 */
#include "Base/Transform.h"
#include "support/qt/qt_print.h"

#include <QCoreApplication>
#include <QImage>
#include <QMetaProperty>
#include <QProcess>

#include <gtest/gtest.h>

using Base::Transform;

namespace {

// Runs a test under a fixed default locale and restores the previous one.
class QtBaseTransform : public testing::Test {
protected:
    // A default-constructed QLocale is a copy of the current default, which TearDown puts back.
    void SetUp() override { saved_ = QLocale(); }
    void TearDown() override { QLocale::setDefault(saved_); }
    static void use(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }

private:
    QLocale saved_;
};

// Durations are given in milliseconds.
constexpr qlonglong kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute, kDay = 24 * kHour;

} // namespace

TEST_F(QtBaseTransform, CountToStringShortensWithoutRoundingUp)
{
    // Shortened values truncate rather than round: 1999 gives 1.9k, not 2k. A single decimal
    // appears only below 100 of a unit, and a zero decimal is dropped, as 1050 gives 1k. Values
    // under 1000 and all negatives are printed as plain integers, including -5000.
    const std::pair<int, const char*> one[] = {
        {999, "999"}, {1000, "1k"}, {1050, "1k"}, {1250, "1.2k"}, {1999, "1.9k"}, {99999, "99.9k"},
        {100000, "100k"}, {123456, "123k"}, {999999, "999k"}, {1000000, "1m"}, {1550000, "1.5m"},
        {12345678, "12.3m"}, {-5, "-5"}, {-5000, "-5000"}, {0, "0"},
    };
    use("de_DE");   // locale-independent: always a dot
    for (const auto& [value, text] : one)
        EXPECT_EQ(Transform::countToString(value), text) << value;

    // The second argument changes which unit is used, and the table pins current results. For
    // example, 50000000 with order 3 stays in k as 50000k, while 500 with order 6 gives 0m.
    struct Case { int value, order; const char* text; };
    const Case two[] = {
        {500, 6, "0m"},    {25000, 6, "25k"},  {5, 9, "5"},        {30000, 7, "0m"}, {2500, 7, "0m"},
        {15, 4, "0k"},     {1500, 4, "1.5k"},  {150, 5, "0k"},     {5, 3, "0k"},        {7, 8, "0m"},
        {123, 2, "123"},   {0, 3, "0k"},       {0, 2, "0"},        {5, 0, "5"},         {50000000, 3, "50000k"},
        {1999, 9, "1999"}, {2000000, 8, "2m"},
    };
    for (const Case& c : two)
        EXPECT_EQ(Transform::countToString(c.value, c.order), c.text) << c.value << " order " << c.order;
}

// The fraction is dropped only when all its shown digits are zero: 1234.04 at one digit is 1234.0,
// so it prints 1,234. 2.5 at two digits keeps 2.50. The default precision rounds to a whole
// number, so 1234.5 gives 1,235. Group and decimal separators follow the default locale.
TEST_F(QtBaseTransform, DoubleToStringDropsOnlyAllZeroFractions)
{
    use("en_US");
    EXPECT_EQ(Transform::doubleToString(2.0, 2), "2");
    EXPECT_EQ(Transform::doubleToString(2.5, 2), "2.50");
    EXPECT_EQ(Transform::doubleToString(1234.5), "1,235");
    EXPECT_EQ(Transform::doubleToString(1234.04, 1), "1,234");
    use("de_DE");
    EXPECT_EQ(Transform::doubleToString(1234.56, 1), "1.234,6");
    EXPECT_EQ(Transform::doubleToString(3.0, 1), "3");
}

TEST_F(QtBaseTransform, DurationsInClockFormats)
{
    struct Case { qlonglong ms; const char* format; const char* text; };
    // A leading hour field worth zero is removed with its colon, so 65 s under H:mm:ss gives
    // 01:05. A duration of 24 hours or more gives an empty string. Without a format, the output
    // carries hours, minutes, seconds and milliseconds, as the final check shows.
    const Case cases[] = {
        {65 * kSecond, "H:mm:ss", "01:05"},
        {3723 * kSecond, "H:mm:ss", "1:02:03"},
        {65 * kSecond, "mm:ss", "01:05"},
        {25 * kHour, "hh:mm", ""},
        {24 * kHour, "H:mm:ss", ""},
        {23 * kHour + 59 * kMinute, "hh:mm", "23:59"},
        {3723 * kSecond + 45, "hh:mm:ss.zzz", "01:02:03.045"},
        {59 * kSecond, "HH:mm:ss", "00:59"},          // every run of H before a colon goes
        {2 * kHour, "H:mm", "2:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Transform::timeToString(c.ms, QString::fromLatin1(c.format)), c.text) << c.ms << " " << c.format;
    EXPECT_EQ(Transform::timeToString(3723 * kSecond + 45), "01:02:03.045");
}

TEST_F(QtBaseTransform, DurationsAsOneRoundedUnit)
{
    struct Case { qlonglong ms; const char* remain; const char* left; const char* shortText; };
    // Each case pins the rounding to one unit. 90 s gives 1 minute but 91 s gives 2, and 1 h 30
    // min gives 1 hour but 1 h 31 min gives 2. Under a minute, from 10 s on, the value is a
    // multiple of ten seconds (12 s gives 10, 13 s gives 20, 59 s gives 50). Below 10 s, the whole
    // seconds are truncated, so 9.999 s gives 9.
    const Case cases[] = {
        {90 * kSecond, "1 minute(s)", "1 minute(s) ago", "1 m"},
        {91 * kSecond, "2 minute(s)", "2 minute(s) ago", "2 m"},
        {59 * kMinute + 45 * kSecond, "59 minute(s)", "59 minute(s) ago", "59 m"},
        {kHour + 31 * kMinute, "2 hour(s)", "2 hour(s) ago", "2 h"},
        {kHour + 30 * kMinute, "1 hour(s)", "1 hour(s) ago", "1 h"},
        {36 * kHour, "1 day(s)", "1 day(s) ago", "1 d"},
        {12 * kSecond, "10 second(s)", "10 second(s) ago", "10 s"},
        {13 * kSecond, "20 second(s)", "20 second(s) ago", "20 s"},
        {52 * kSecond, "50 second(s)", "50 second(s) ago", "50 s"},
        {59 * kSecond, "50 second(s)", "50 second(s) ago", "50 s"},
        {9 * kSecond + 999, "9 second(s)", "9 second(s) ago", "9 s"},
        {0, "0 second(s)", "0 second(s) ago", "0 s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Transform::timeToString(c.ms, "remain"), c.remain) << c.ms;
        EXPECT_EQ(Transform::timeToString(c.ms, "left"), c.left) << c.ms;
        EXPECT_EQ(Transform::timeToString(c.ms, "remain-short"), c.shortText) << c.ms;
    }
    // Keywords are case-sensitive: anything else is a clock format.
    EXPECT_EQ(Transform::timeToString(90 * kSecond, "Remain"), "Re1amin");
}

TEST_F(QtBaseTransform, Countdown)
{
    // Under a minute, the minutes are unpadded (0:05); from 60 s on, they take two digits. Hours
    // are never split out, so 3661 gives 61:01, and negatives clamp to 0:00.
    const std::pair<int, const char*> cases[] = {
        {0, "0:00"}, {5, "0:05"}, {59, "0:59"}, {60, "01:00"}, {65, "01:05"}, {600, "10:00"}, {3661, "61:01"},
        {-5, "0:00"},
    };
    for (const auto& [secs, text] : cases)
        EXPECT_EQ(Transform::countdownToString(secs), text) << secs;
}

TEST_F(QtBaseTransform, StorageSizesChooseTheUnitAfterRounding)
{
    struct Case { const char* locale; qulonglong size; const char* format; const char* text; };
    // Units step by 1000. The unit is chosen after rounding, so 999600 rounds to 1000 kB and is
    // shown as 1 MB instead. A format letter caps the unit (K or k for kB, M, G), and an unknown
    // letter such as X behaves like the automatic choice. kB values carry no decimals, as 2500
    // gives 3 kB, while 1500000 gives 1.5 MB.
    const Case cases[] = {
        {"en_US", 999, "", "999 b"},
        {"en_US", 1000, "", "1 kB"},
        {"en_US", 1499, "", "1 kB"},
        {"en_US", 999499, "", "999 kB"},
        {"en_US", 999600, "", "1 MB"},               // not "1,000 kB"
        {"en_US", 1500000, "", "1.5 MB"},
        {"en_US", 2000000, "", "2 MB"},
        {"en_US", 999960000, "", "1 GB"},
        {"en_US", 3100000000000ull, "", "3.1 TB"},
        {"en_US", 5000000000ull, "K", "5,000,000 kB"},
        {"en_US", 5000000000ull, "k", "5,000,000 kB"},
        {"en_US", 5000000000ull, "M", "5,000 MB"},
        {"en_US", 5000000000000ull, "G", "5,000 GB"},
        {"en_US", 999600, "K", "1,000 kB"},          // the cap holds
        {"en_US", 999, "K", "999 b"},
        {"en_US", 5000000000ull, "X", "5 GB"},
        {"de_DE", 1500000, "", "1,5 MB"},
        {"de_DE", 5000000000ull, "K", "5.000.000 kB"},
    };
    for (const Case& c : cases) {
        use(c.locale);
        EXPECT_EQ(Transform::storageSizeToString(c.size, QString::fromLatin1(c.format)), c.text)
            << c.locale << " " << c.size << " " << c.format;
    }
    use("en_US");
    EXPECT_EQ(Transform::storageSizeToString(2500), "3 kB");   // default format argument
}

TEST_F(QtBaseTransform, Speeds)
{
    use("en_US");
    // Speeds are whole numbers in steps of 1000, chosen after rounding like storage sizes, so
    // 999600 gives 1 Mbps and 2.5e9 gives 3 Gbps. Tbps is the largest unit, so 5e15 gives 5,000
    // Tbps with grouping.
    const std::pair<qlonglong, const char*> cases[] = {
        {999, "999 bps"},    {1000, "1 Kbps"},        {1499, "1 Kbps"},     {12000000, "12 Mbps"},
        {999600, "1 Mbps"},  {2500000000, "3 Gbps"},  {7000000000000, "7 Tbps"},
        {5000000000000000, "5,000 Tbps"},
    };
    for (const auto& [bps, text] : cases)
        EXPECT_EQ(Transform::speedToString(bps), text) << bps;
}

TEST_F(QtBaseTransform, MetricDistances)
{
    // The distance unit system comes from the system locale, not the default one, so this run must
    // have a metric system locale.
    ASSERT_EQ(QLocale::system().measurementSystem(), QLocale::MetricSystem) << "tests run under LANG=C.UTF-8";
    use("en_US");   // the default locale does not choose the system
    const std::pair<int, const char*> cases[] = {
        {0, "0 m"}, {999, "999 m"}, {1000, "1000 m"}, {1001, "1 km"}, {2500, "2.5 km"}, {2050, "2 km"},
        {12345, "12.3 km"},
    };
    for (const auto& [meters, text] : cases)
        EXPECT_EQ(Transform::distanceToString(meters), text) << meters;
}

// Runs in a child started with the US system locale by the test below.
TEST(QtBaseTransformUsSystemLocale, ImperialDistancesAndAmPm)
{
    // Normal runs skip this test. It runs only in the child process, where the marker variable is
    // set.
    if (!qEnvironmentVariableIsSet("FRAMORY_TRANSFORM_US_CHILD"))
        GTEST_SKIP() << "runs in the child of QtBaseTransform.SystemLocaleIsTakenAtStartUp";
    const std::pair<int, const char*> cases[] = {
        {1609, "5279 ft"}, {1610, "1 mi"}, {0, "0 ft"}, {2414, "1.5 mi"}, {1771, "1.1 mi"}, {1770, "1 mi"},
    };
    for (const auto& [meters, text] : cases)
        EXPECT_EQ(Transform::distanceToString(meters), text) << meters;
    EXPECT_TRUE(Transform::usingAmPmFormat());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // With the 12-hour clock, this default format shows only the hour and marker, so 15:42 gives
    // "3 pm".
    EXPECT_EQ(Transform::timeToString(QDateTime(QDate(2024, 3, 5), QTime(15, 42))), "3 pm");
    // A later default locale changes neither answer.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Transform::distanceToString(1609), "5279 ft");
    EXPECT_TRUE(Transform::usingAmPmFormat());
}

TEST_F(QtBaseTransform, SystemLocaleIsTakenAtStartUp)
{
    // Reruns this same binary with US locale variables and the marker, filtered to the child test,
    // and waits up to 120 s. Checking for "1 test" passed ensures the child test really ran; a
    // skip would not be counted as passed.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "en_US.UTF-8");
    env.insert("LANG", "en_US.UTF-8");
    env.insert("FRAMORY_TRANSFORM_US_CHILD", "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=QtBaseTransformUsSystemLocale.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();

    // Here the system locale is C: 24-hour clock.
    EXPECT_FALSE(Transform::usingAmPmFormat());
    use("en_US");
    EXPECT_EQ(Transform::timeToString(QDateTime(QDate(2024, 3, 5), QTime(15, 42))), "15:42");
}

TEST_F(QtBaseTransform, Prices)
{
    // Zero, negative and tiny positive prices give a null string, not "0".
    EXPECT_TRUE(Transform::priceToString(0).isNull());
    EXPECT_TRUE(Transform::priceToString(-3).isNull());
    EXPECT_TRUE(Transform::priceToString(1e-16).isNull());
    use("de_DE");   // always a dot
    // The decimal point is always a dot, whatever the locale. A whole price has no decimals, 5.5
    // gets two, and 0.2 keeps one, as pinned.
    EXPECT_EQ(Transform::priceToString(5), "5");
    EXPECT_EQ(Transform::priceToString(5.5), "5.50");
    EXPECT_EQ(Transform::priceToString(0.2), "0.2");
    EXPECT_EQ(Transform::priceToString(9.99), "9.99");
}

TEST_F(QtBaseTransform, PixmapsTravelAsBase64)
{
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setPixel(3, 2, qRgba(10, 200, 30, 255));
    // A transparent 7x5 image with one coloured pixel must survive the round trip pixel for pixel
    // once both sides are compared in ARGB32.
    const QString text = Transform::pixmapToBase64(QPixmap::fromImage(image));
    ASSERT_FALSE(text.isEmpty());
    const QPixmap back = Transform::base64ToPixmap(text);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.toImage().convertToFormat(QImage::Format_ARGB32), image);

    // A null pixmap gives a null string. Empty text, text that is not base64, valid base64 that is
    // not an image, and a truncated encoding all give a null pixmap.
    EXPECT_TRUE(Transform::pixmapToBase64(QPixmap()).isNull());
    EXPECT_TRUE(Transform::base64ToPixmap(QString()).isNull());
    EXPECT_TRUE(Transform::base64ToPixmap("").isNull());
    EXPECT_TRUE(Transform::base64ToPixmap("!!!!").isNull());
    EXPECT_TRUE(Transform::base64ToPixmap("AAAAAQ==").isNull());
    EXPECT_TRUE(Transform::base64ToPixmap(text.left(text.size() / 2)).isNull());
}

TEST_F(QtBaseTransform, DatesWithCapitalNames)
{
    const QDateTime monday(QDate(2024, 1, 8), QTime(9, 5));
    struct Case { const char* locale; const char* format; const char* text; };
    // Day and month names get a capital first letter, and short month names are cut to three
    // letters. A format pattern these cases do not recognise, such as LLLL, passes through
    // unchanged.
    const Case cases[] = {
        {"fr_FR", "dddd d MMMM yyyy", "Lundi 8 Janvier 2024"},
        {"fr_FR", "d MMM", "8 Jan"},                 // "janv." cut to three letters
        {"fr_FR", "ddd d MMM", "Lun 8 Jan"},
        {"en_US", "MMM d, yyyy", "Jan 8, 2024"},
        {"de_DE", "dd.MM.yyyy hh:mm", "08.01.2024 09:05"},
        {"ru_RU", "LLLL", "LLLL"},
    };
    for (const Case& c : cases) {
        use(c.locale);
        EXPECT_EQ(Transform::dateTimeToString(monday, QString::fromLatin1(c.format)), QString::fromUtf8(c.text))
            << c.locale << " " << c.format;
    }
    use("ru_RU");
    EXPECT_EQ(Transform::standaloneMonthName(3), QString::fromUtf8("Март"));
    use("fr_FR");
    EXPECT_EQ(Transform::standaloneMonthName(8, QLocale::LongFormat), QString::fromUtf8("Août"));
    // A month outside 1 to 12 gives an empty string.
    EXPECT_EQ(Transform::standaloneMonthName(13), "");

    // today() is the current date at midnight.
    const QDateTime start = Transform::today();
    EXPECT_EQ(start.date(), QDate::currentDate());
    EXPECT_EQ(start.time(), QTime(0, 0));
}

TEST_F(QtBaseTransform, ParsingTypedDatesAndTimes)
{
    use("de_DE");
    // Without a format, parsing follows the default locale's date and time form, so under de_DE a
    // slash date is invalid. A date-only format gives midnight.
    EXPECT_EQ(Transform::parseDateTime("08.01.2024 09:05"), QDateTime(QDate(2024, 1, 8), QTime(9, 5)));
    EXPECT_FALSE(Transform::parseDateTime("8/1/2024").isValid());
    EXPECT_EQ(Transform::parseDateTime("2024-01-08", "yyyy-MM-dd"), QDateTime(QDate(2024, 1, 8), QTime(0, 0)));

    const QDateTime day(QDate(2024, 1, 8), QTime(23, 1, 2));
    // parseTime takes the time from the text and the date from the day argument. Unparsable or
    // out-of-range text gives an invalid value rather than midnight. Without a day argument, the
    // date is today.
    EXPECT_EQ(Transform::parseTime("07:30", "hh:mm", day), QDateTime(QDate(2024, 1, 8), QTime(7, 30)));
    EXPECT_FALSE(Transform::parseTime("7 Uhr", "hh:mm", day).isValid());   // not midnight
    EXPECT_FALSE(Transform::parseTime("25:00", "hh:mm", day).isValid());
    EXPECT_EQ(Transform::parseTime("12:00").date(), QDate::currentDate());
}

TEST_F(QtBaseTransform, NumbersAndText)
{
    // Numbers wider than the width are kept whole. A negative width pads on the right, so 7 with
    // -3 gives 700.
    EXPECT_EQ(Transform::numberToStringZeroPad(7, 3), "007");
    EXPECT_EQ(Transform::numberToStringZeroPad(1234, 3), "1234");
    EXPECT_EQ(Transform::numberToStringZeroPad(7, -3), "700");

    // The sign is ignored and zero has one digit. The most negative int still counts 10.
    const std::pair<int, int> digits[] = {{0, 1}, {1, 1}, {9, 1}, {10, 2}, {999, 3}, {1000, 4}, {-45, 2},
                                          {2147483647, 10}, {-2147483647 - 1, 10}};
    for (const auto& [number, count] : digits)
        EXPECT_EQ(Transform::countDigits(number), count) << number;

    EXPECT_EQ(Transform::countUnicodeSymbols(""), 0u);
    EXPECT_EQ(Transform::countUnicodeSymbols(QString::fromUtf8("a\xC3\xA9\xF0\x9F\x98\x80")), 3u);
    EXPECT_EQ(Transform::escapeEmoji(QString::fromUtf8("x\xF0\x9F\x98\x80")), QString::fromUtf8("x\xF0\x9F\x98\x80"));

    EXPECT_FALSE(Transform::containsEmoji("no emoji here: 1 # * :-)"));
    EXPECT_FALSE(Transform::containsEmoji(""));
    EXPECT_TRUE(Transform::containsEmoji(QString::fromUtf8("caption \xE2\x9D\xA4\xEF\xB8\x8F")));
    EXPECT_TRUE(Transform::containsEmoji(QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA")));

    // The conversion drops the sub-second part, so 1700000000999999 µs maps to second 1700000000,
    // in local time.
    const Transform::TimePoint point{std::chrono::microseconds(1700000000999999)};
    EXPECT_EQ(Transform::timePointToDateTime(point), QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_EQ(Transform::timePointToDateTime(point).timeSpec(), Qt::LocalTime);
}

TEST_F(QtBaseTransform, MetaObjectOffersTheQmlOverloads)
{
    const QMetaObject& meta = Transform::staticMetaObject;
    // Every defaulted parameter must also have a shorter overload in the meta-object, so QML can
    // call each form. usingAmPmFormat must be a constant, read-only property.
    const char* signatures[] = {
        "countToString(int)", "countToString(int,int)", "doubleToString(double)", "doubleToString(double,uint)",
        "timeToString(qlonglong)", "timeToString(qlonglong,QString)", "timeToString(QDateTime)",
        "parseTime(QString)", "parseTime(QString,QString,QDateTime)", "storageSizeToString(qulonglong)",
        "standaloneMonthName(int)", "standaloneMonthName(int,QLocale::FormatType)", "countDigits(int)",
    };
    for (const char* s : signatures)
        EXPECT_GE(meta.indexOfMethod(s), 0) << s;
    const QMetaProperty ampm = meta.property(meta.indexOfProperty("usingAmPmFormat"));
    EXPECT_TRUE(ampm.isConstant());
    EXPECT_FALSE(ampm.isWritable());
}
