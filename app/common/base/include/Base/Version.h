#pragma once
// Base::Version: compares and shortens dotted version texts ("2.0.1.1055").
#include <QObject>
#include <QString>

namespace Base {

class Version : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // True when version1 is lower than version2, compared number by number
    // (10.0 is higher than 9.9); missing numbers count as 0.
    Q_INVOKABLE static bool isLess(const QString& version1, const QString& version2);
    // "2.0.1.1055" -> "2.0.1", "2.1.0.7" -> "2.1": the third number only
    // when it is not 0, the fourth never.
    Q_INVOKABLE static QString minimize(const QString& version);
};

} // namespace Base
