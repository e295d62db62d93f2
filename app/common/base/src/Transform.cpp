// Base::Transform: the formatting service.
#include "Base/Transform.h"

#include "Base/Emoji.h"

#include <orvane/encoding.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <cstdlib>

namespace Base {
namespace {

// The system locale as the program started; later changes of the default
// locale (the interface-language switcher) do not reach it.
const QLocale systemLocale = QLocale::system();

// Filled on the first request; read first on the GUI thread.
struct AmPmCache {
    bool known = false;
    bool value = false;
} ampm;

// 1234 -> 1.2k, 1000 -> 1k: tenths of thousands, cut.
QString thousands(int value)
{
    // Tenths are cut down: 1250 gives 12 tenths, "1.2k"; 1999 gives "1.9k". Callers pass values
    // below 100000, so the text is at most "99.9k".
    const int tenths = value / 100;
    if (tenths % 10 == 0)
        return QStringLiteral("%1k").arg(tenths / 10);
    return QStringLiteral("%1k").arg(QString::number(tenths / 10.0, 'f', 1));
}

// 1550000 -> 1.5m, 1000000 -> 1m: tenths of millions, cut.
QString millions(int value)
{
    // 1550000 gives 15 tenths, "1.5m". The largest int gives "2147.4m".
    const int tenths = value / 100000;
    if (tenths % 10 == 0)
        return QStringLiteral("%1m").arg(tenths / 10);
    return QStringLiteral("%1m").arg(QString::number(tenths / 10.0, 'f', 1));
}

// Translates in the QCoreApplication context; n picks the plural form for "%n".
QString translated(const char* text, int n = -1)
{
    return QCoreApplication::tr(text, nullptr, n);
}

// Seconds of a one-unit duration text: tens, rounded down at 0-2 and from
// 50 on, else up (12 -> 10, 13 -> 20, 52 -> 50).
int roundedSeconds(int s)
{
    // Under 10 seconds the count is exact.
    if (s < 10)
        return s;
    const int down = s - s % 10;
    return (s % 10 <= 2 || s >= 50) ? down : down + 10;
}

QString durationText(qlonglong time, const QString& keyword)
{
    // Days and hours are totals, not remainders; minutes and seconds are within their unit. 90
    // minutes gives hours 1 and minutes 30.
    const qlonglong days = time / 86400000;
    const qlonglong hours = time / 3600000;
    const qlonglong minutes = time / 60000 % 60;
    const qlonglong seconds = time / 1000 % 60;

    enum Unit { Day, Hour, Minute, Second };
    Unit unit;
    qlonglong value;
    if (days >= 1) {
        unit = Day;
        value = days;
    } else if (hours >= 1) {
        unit = Hour;
        // Rounds up only past half: 1 h 30 min gives 1, 1 h 31 min gives 2.
        value = minutes > 30 ? hours + 1 : hours;
    } else if (minutes >= 1) {
        unit = Minute;
        // 59 minutes never rounds up to 60: 59 min 40 s stays 59.
        value = (seconds > 30 && minutes != 59) ? minutes + 1 : minutes;
    } else {
        unit = Second;
        value = roundedSeconds(int(seconds));
    }

    // "remain-short" gives "%1 d" and the like, "left" gives the "ago" texts, any other keyword
    // the plain plural texts. Each array is indexed in Unit order, Day to Second.
    if (keyword == QLatin1String("remain-short")) {
        static const char* const shortTexts[] = {
            QT_TRANSLATE_NOOP("QCoreApplication", "%1 d"), QT_TRANSLATE_NOOP("QCoreApplication", "%1 h"),
            QT_TRANSLATE_NOOP("QCoreApplication", "%1 m"), QT_TRANSLATE_NOOP("QCoreApplication", "%1 s")};
        return translated(shortTexts[unit]).arg(value);
    }
    const int n = int(value);
    if (keyword == QLatin1String("left")) {
        static const char* const agoTexts[] = {
            QT_TRANSLATE_NOOP("QCoreApplication", "%n day(s) ago"),
            QT_TRANSLATE_NOOP("QCoreApplication", "%n hour(s) ago"),
            QT_TRANSLATE_NOOP("QCoreApplication", "%n minute(s) ago"),
            QT_TRANSLATE_NOOP("QCoreApplication", "%n second(s) ago")};
        return translated(agoTexts[unit], n);
    }
    static const char* const remainTexts[] = {
        QT_TRANSLATE_NOOP("QCoreApplication", "%n day(s)"), QT_TRANSLATE_NOOP("QCoreApplication", "%n hour(s)"),
        QT_TRANSLATE_NOOP("QCoreApplication", "%n minute(s)"),
        QT_TRANSLATE_NOOP("QCoreApplication", "%n second(s)")};
    return translated(remainTexts[unit], n);
}

// Month or day names of the matched pattern start upper case; abbreviated
// ones (three letters in the format) keep three characters ("janv." -> "Jan").
void makeFirstLetterUpper(QString& text, const QLocale& locale, const QDateTime& time, const QString& format,
                          const QRegularExpression& pattern)
{
    // Only the first run of the pattern in the format is formatted on its own. QString::replace
    // then upper-cases every occurrence of that text in the result. "dd" does not match d{3,4}, so
    // numeric days are untouched.
    const QRegularExpressionMatch match = pattern.match(format);
    if (!match.hasMatch())
        return;
    const QString part = locale.toString(time, match.captured());
    if (part.isEmpty())
        return;
    QString replacement = part;
    replacement[0] = locale.toUpper(QString(part[0])).at(0);
    if (match.capturedLength() == 3)
        replacement.truncate(3);
    text.replace(part, replacement, Qt::CaseSensitive);
}

} // namespace

// Below 1000 the number is plain, below 100000 it gets one decimal of k, below a million whole k,
// and above that m: 999 gives "999", 12345 "12.3k", 250000 "250k", 1550000 "1.5m".
QString Transform::countToString(int value)
{
    if (value < 1000)
        return QString::number(value);
    if (value < 100000)
        return thousands(value);
    if (value < 1000000)
        return QStringLiteral("%1k").arg(value / 1000);
    return millions(value);
}

QString Transform::countToString(int value, int cutomOrder)
{
    // order is the digit count minus one: 12345 gives 4. Within 2 of cutomOrder the default form
    // is used; otherwise cutomOrder forces the unit. Value 500 (order 2) with cutomOrder 5 gives
    // "0k".
    const int order = value < 1 ? 0 : int(std::floor(std::log10(double(value))));
    if (std::abs(order - cutomOrder) <= 2)
        return countToString(value);
    switch (cutomOrder) {
    case 3:
    case 4:
        return thousands(value);
    case 5:
        return QStringLiteral("%1k").arg(value / 1000);
    case 6:
    case 7:
        return millions(value);
    case 8:
        return QStringLiteral("%1m").arg(value / 1000000);
    default:
        return QString::number(value);
    }
}

// Decimals are chopped, separator included, only when all of them are zero: "3.00" gives "3",
// "3.50" stays. The separator comes from the default locale.
QString Transform::doubleToString(double value, uint precision)
{
    QString text = QLocale().toString(value, 'f', int(precision));
    if (precision > 0 && text.endsWith(QString(int(precision), QLatin1Char('0'))))
        text.chop(int(precision) + 1);
    return text;
}

// A format that is not a keyword is a QTime format. Under one hour the hour field and its colon
// are dropped: "HH:mm:ss" with 125000 ms gives "02:05".
QString Transform::timeToString(qlonglong time, const QString& format)
{
    if (format == QLatin1String("remain-short") || format == QLatin1String("left")
        || format == QLatin1String("remain"))
        return durationText(time, format);

    const qlonglong hours = time / 3600000;
    QString timeFormat = format;
    if (hours == 0) {
        static const QRegularExpression hourField(QStringLiteral("(H)+:"));
        timeFormat.remove(hourField);
    }
    // 24 hours or more (or a negative time) is no QTime: the text is empty.
    if (hours > 23 || time < 0)
        return QString();
    const QTime clock(int(hours), int(time / 60000 % 60), int(time / 1000 % 60), int(time % 1000));
    return clock.toString(timeFormat);
}

QString Transform::countdownToString(int secs)
{
    // A countdown past its end shows 0:00, not "-1:-5".
    secs = std::max(secs, 0);
    // Minutes 1 to 9 get a leading zero and 0 stays "0": 65 gives "01:05", 30 gives "0:30", 600
    // gives "10:00".
    const int m = secs / 60;
    const int s = secs % 60;
    QString minutes = QString::number(double(m), 'g', 6);
    if (m != 0 && m <= 9)
        minutes.prepend(QLatin1Char('0'));
    QString seconds = QString::number(s);
    if (s < 10)
        seconds.prepend(QLatin1Char('0'));
    return minutes + QLatin1Char(':') + seconds;
}

QString Transform::dateTimeToString(const QDateTime& time, const QString& format)
{
    // The default locale is used, so the interface language applies, unlike systemLocale.
    const QLocale locale;
    QString text = locale.toString(time, format);
    static const QRegularExpression monthNames(QStringLiteral("M{3,4}"));
    static const QRegularExpression dayNames(QStringLiteral("d{3,4}"));
    makeFirstLetterUpper(text, locale, time, format, monthNames);
    makeFirstLetterUpper(text, locale, time, format, dayNames);
    return text;
}

QDateTime Transform::today()
{
    // Midnight of the current local date.
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

QString Transform::timeToString(const QDateTime& time)
{
    // In 12-hour locales only the hour is shown, with am/pm; otherwise hours and minutes.
    return QLocale().toString(time, usingAmPmFormat() ? QStringLiteral("h ap") : QStringLiteral("hh:mm"));
}

QDateTime Transform::parseDateTime(const QString& str, const QString& format)
{
    return QLocale().toDateTime(str, format);
}

QDateTime Transform::parseTime(const QString& str, const QString& format, const QDateTime& dateTime)
{
    const QTime time = QLocale().toTime(str, format);
    // QDateTime::setTime turns an invalid time into midnight; a typo must not
    // become 00:00.
    if (!time.isValid())
        return QDateTime();
    QDateTime result = dateTime;
    result.setTime(time);
    return result;
}

// Taken from systemLocale on the first call and cached, so later locale changes do not alter it.
bool Transform::usingAmPmFormat()
{
    if (!ampm.known) {
        ampm.value = systemLocale.timeFormat(QLocale::LongFormat).contains(QLatin1String("ap"), Qt::CaseInsensitive);
        ampm.known = true;
    }
    return ampm.value;
}

// Units are powers of 1000. A format of "K", "M" or "G", in any case, forces that unit. 999600
// gives 999.6 kB, which rounds to 1000 and does not fit; 0.9996 MB becomes "1.0" and then "1 MB".
// 1500000 gives "1.5 MB".
QString Transform::storageSizeToString(qulonglong size, const QString& format)
{
    if (size <= 999)
        return QStringLiteral("%1 b").arg(size);
    const QString cap = format.toUpper();
    // A unit is left when its rounded text would reach 1000 (999 600 bytes
    // would read "1,000 kB"; it is "1 MB").
    const auto fits = [](double v, int decimals) {
        const double scale = std::pow(10.0, decimals);
        return std::round(v * scale) / scale < 1000.0;
    };
    double v = size / 1000.0;
    if (fits(v, 0) || cap == QLatin1String("K"))
        return QStringLiteral("%1 kB").arg(QLocale().toString(v, 'f', 0));
    v /= 1000.0;
    if (fits(v, 1) || cap == QLatin1String("M"))
        return QStringLiteral("%1 MB").arg(doubleToString(v, 1));
    v /= 1000.0;
    if (fits(v, 1) || cap == QLatin1String("G"))
        return QStringLiteral("%1 GB").arg(doubleToString(v, 1));
    // Above gigabytes the unit is always TB, however large the value.
    return QStringLiteral("%1 TB").arg(doubleToString(v / 1000.0, 1));
}

QString Transform::speedToString(qlonglong size)
{
    if (size <= 999)
        return QStringLiteral("%1 bps").arg(size);
    static const char* const units[] = {"%1 Kbps", "%1 Mbps", "%1 Gbps", "%1 Tbps"};
    double v = size / 1000.0;
    int unit = 0;
    // Like byte sizes, the unit is chosen after rounding: 999 600 bps is 1 Mbps.
    while (std::round(v) >= 1000.0 && unit < 3) {
        v /= 1000.0;
        ++unit;
    }
    return QString::fromLatin1(units[unit]).arg(QLocale().toString(v, 'f', 0));
}

QString Transform::distanceToString(int meters)
{
    const QLocale::MeasurementSystem system = systemLocale.measurementSystem();
    if (system == QLocale::ImperialUSSystem || system == QLocale::ImperialUKSystem) {
        // Up to one mile (5280 ft) the text is in feet. Beyond that it is in miles, with one
        // decimal only when the rest is at least a tenth of a mile: 2000 m gives 6562 ft, then
        // "1.2 mi".
        const qlonglong feet = std::llround(meters * 3.28084);
        if (feet <= 5280)
            return translated(QT_TRANSLATE_NOOP("QCoreApplication", "%1 ft")).arg(feet);
        const int decimals = feet % 5280 >= 528 ? 1 : 0;
        return translated(QT_TRANSLATE_NOOP("QCoreApplication", "%1 mi")).arg(QString::number(feet / 5280.0, 'f', decimals));
    }
    if (meters <= 1000)
        return translated(QT_TRANSLATE_NOOP("QCoreApplication", "%1 m")).arg(meters);
    // One decimal only when the rest is at least 100 m: 1500 gives "1.5 km", 2050 gives "2 km".
    const int decimals = meters % 1000 >= 100 ? 1 : 0;
    return translated(QT_TRANSLATE_NOOP("QCoreApplication", "%1 km")).arg(QString::number(meters / 1000.0, 'f', decimals));
}

QString Transform::priceToString(double value)
{
    // Zero, negative values and NaN all fail the test and give an empty string.
    if (!(value >= 1e-15))
        return QString();
    int decimals = 2;
    // Whole values get no decimals. When fmod by 0.1 is not positive there is one decimal;
    // otherwise two.
    if (std::fmod(value, 1.0) == 0.0)
        decimals = 0;
    else if (!(std::fmod(value, 0.1) > 0.0))
        decimals = 1;
    return QString::number(value, 'f', decimals);
}

QPixmap Transform::base64ToPixmap(const QString& base64)
{
    // A null string, or text that decodes to no bytes, gives a null pixmap.
    if (base64.isNull())
        return QPixmap();
    const QByteArray bytes = QByteArray::fromBase64(base64.toLatin1());
    if (bytes.isEmpty())
        return QPixmap();
    // Reads a pixmap in QDataStream form, the inverse of pixmapToBase64.
    QDataStream stream(bytes);
    QPixmap pixmap;
    stream >> pixmap;
    return pixmap;
}

QString Transform::pixmapToBase64(const QPixmap& pixmap)
{
    if (pixmap.isNull())
        return QString();
    QByteArray bytes;
    {
        // The inner block ends the stream before the bytes are checked and encoded.
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << pixmap;
    }
    if (bytes.isEmpty())
        return QString();
    return QString::fromLatin1(bytes.toBase64());
}

qulonglong Transform::countUnicodeSymbols(const QString& str)
{
    // Counts Unicode code points of the UTF-8 form, not UTF-16 units: a character outside the BMP
    // counts as 1, where QString::size counts 2.
    return orvane::count_utf8_code_points(str.toStdString());
}

QString Transform::escapeEmoji(const QString& str)
{
    return str;
}

bool Transform::containsEmoji(const QString& str)
{
    return !orvane::Emoji::splitEmoji(str.toStdString()).empty();
}

QString Transform::standaloneMonthName(int month, QLocale::FormatType type)
{
    QString name = QLocale().standaloneMonthName(month, type);
    // Upper-cases the first character: "janvier" gives "Janvier". An empty name stays empty.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString Transform::numberToStringZeroPad(int number, int digitsNum)
{
    // Pads with zeros up to digitsNum: (7, 3) gives "007". Longer numbers are not cut.
    return QStringLiteral("%1").arg(number, digitsNum, 10, QLatin1Char('0'));
}

int Transform::countDigits(int number)
{
    // The magnitude is taken in long long so that INT_MIN fits. The sign is not counted: 0 gives 1
    // and -120 gives 3.
    long long magnitude = std::llabs(static_cast<long long>(number));
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

QDateTime Transform::timePointToDateTime(TimePoint point)
{
    // The count is divided by 1000000 to give whole seconds since the epoch, with the rest
    // dropped: 1500000 gives 1 s.
    return QDateTime::fromSecsSinceEpoch(point.time_since_epoch().count() / 1000000);
}

} // namespace Base
