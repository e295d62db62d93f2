/*
 * The PrintTo overloads sit in Qt's namespace, where GoogleTest finds them by argument lookup, so
 * failures show quoted strings, bar-joined lists and the text of URLs.
 */
#pragma once
// Readable GoogleTest output for Qt values.
#include <QString>
#include <QStringList>
#include <QUrl>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(QStringLiteral("|")).toStdString() << ']';
}
inline void PrintTo(const QUrl& url, std::ostream* out) { *out << url.toString().toStdString(); }
QT_END_NAMESPACE
