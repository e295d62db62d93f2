// Feedback::User: the stored analytics client id.
#include "Feedback/User.h"

#include <QSettings>
#include <QUuid>

namespace Feedback {

QString User::identifier()
{
    // Computed once per process. The first call reads "Analytics/clientId" and, if it is empty,
    // creates and stores a new UUID without braces, so later runs reuse the same id.
    static const QString id = [] {
        QSettings settings;
        QString stored = settings.value(QStringLiteral("Analytics/clientId")).toString();
        if (stored.isEmpty()) {
            stored = QUuid::createUuid().toString(QUuid::WithoutBraces);
            settings.setValue(QStringLiteral("Analytics/clientId"), stored);
        }
        return stored;
    }();
    return id;
}

} // namespace Feedback
