#pragma once
// Base::Transform: display texts of counts, durations, dates, byte sizes,
// bit rates, distances and prices; parsing of typed dates and times; pixmaps
// carried as Base64 text. QML reaches it as the singleton Transform.
//
// Stateless: every function depends only on its arguments, the default
// locale of the moment and the system locale captured at start-up.
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <chrono>

namespace Base {

class Transform : public QObject {
    Q_OBJECT
    // Whether the start-up system locale writes clock times with am/pm.
    Q_PROPERTY(bool usingAmPmFormat READ usingAmPmFormat CONSTANT)
public:
    using QObject::QObject;
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

    // Badge counts: 999, 1k, 1.2k, 99.9k, 123k, 1m, 1.5m; digits are cut,
    // never rounded up.
    Q_INVOKABLE static QString countToString(int value);
    // A count in the unit of a reference count with cutomOrder + 1 digits, so
    // that the numbers of one list share a unit (500 next to millions: 0m).
    Q_INVOKABLE static QString countToString(int value, int cutomOrder);
    // Default locale, fixed point; an all-zero fraction is dropped (2.00 -> 2,
    // 2.50 stays).
    Q_INVOKABLE static QString doubleToString(double value, uint precision = 0);
    // time in ms. A QTime format ("H:mm:ss" drops "H:" below one hour; 24 h
    // or more gives ""), or the keywords "remain", "left" (ago) and
    // "remain-short", which show one rounded unit.
    Q_INVOKABLE static QString timeToString(qlonglong time, const QString& format = QStringLiteral("hh:mm:ss.zzz"));
    // 5 -> 0:05, 65 -> 01:05, 3661 -> 61:01.
    Q_INVOKABLE static QString countdownToString(int secs);
    // Default locale; month and day names start with a capital letter and
    // abbreviated ones keep at most three letters.
    Q_INVOKABLE static QString dateTimeToString(const QDateTime& time, const QString& format);
    // Today, 00:00 local time.
    Q_INVOKABLE static QDateTime today();
    // A clock time: "h ap" with an am/pm system locale, else "hh:mm".
    Q_INVOKABLE static QString timeToString(const QDateTime& time);
    // Invalid when str does not match format.
    Q_INVOKABLE static QDateTime parseDateTime(const QString& str,
                                               const QString& format = QStringLiteral("dd.MM.yyyy hh:mm"));
    // dateTime with its time of day taken from str; invalid when str does
    // not match format.
    Q_INVOKABLE static QDateTime parseTime(const QString& str, const QString& format = QStringLiteral("hh:mm"),
                                           const QDateTime& dateTime = QDateTime::currentDateTime());
    // Decimal units (999 b, 1 kB, 1.5 MB, 2 GB, 3.1 TB), chosen after
    // rounding (999 600 bytes is 1 MB). format "K", "M" or "G" caps the unit.
    Q_INVOKABLE static QString storageSizeToString(qulonglong size, const QString& format = QString());
    // Bits per second in decimal units: 999 bps, 1 Kbps, 12 Mbps.
    Q_INVOKABLE static QString speedToString(qlonglong size);
    // Metres or feet by the measurement system of the start-up system locale.
    Q_INVOKABLE static QString distanceToString(int meters);
    // 5 -> 5, 5.5 -> 5.50, 0.2 -> 0.2; null for zero and negative prices.
    Q_INVOKABLE static QString priceToString(double value);
    Q_INVOKABLE static QPixmap base64ToPixmap(const QString& base64);
    Q_INVOKABLE static QString pixmapToBase64(const QPixmap& pixmap);
    // Code points, not UTF-16 units.
    Q_INVOKABLE static qulonglong countUnicodeSymbols(const QString& str);
    Q_INVOKABLE static QString escapeEmoji(const QString& str);
    Q_INVOKABLE static bool containsEmoji(const QString& str);
    // month 1 to 12; "" outside.
    Q_INVOKABLE static QString standaloneMonthName(int month, QLocale::FormatType type = QLocale::LongFormat);
    // 7 with 3 -> 007; a negative digitsNum pads on the right.
    Q_INVOKABLE static QString numberToStringZeroPad(int number, int digitsNum);
    // Decimal digits of the number's magnitude: 0 -> 1, 123 -> 3, -45 -> 2.
    Q_INVOKABLE static int countDigits(int number);

    static bool usingAmPmFormat();
    // Local date and time, whole seconds.
    static QDateTime timePointToDateTime(TimePoint point);
};

} // namespace Base
