// Gui::About
#include "Gui/About.h"

#include <QCoreApplication>
#include <QDate>

namespace Gui {

// Returns the application name that QCoreApplication holds.
QString About::name() const
{
    return QCoreApplication::applicationName();
}

QString About::version() const
{
    const QString version = QCoreApplication::applicationVersion();
    // The stage follows a space only when one is set, e.g. version "2.1" with stage "beta" gives
    // "2.1 beta".
    return stage_.isEmpty() ? version : version + QLatin1Char(' ') + stage_;
}

QString About::years() const
{
    // The current calendar year, read again on each call.
    return QString::number(QDate::currentDate().year());
}

QString About::company() const
{
    return company_.isEmpty() ? QCoreApplication::organizationName() : company_;
}

} // namespace Gui
