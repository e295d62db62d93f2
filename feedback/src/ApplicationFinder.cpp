// Feedback::ApplicationFinder: the shared store of installation folders.
#include "Feedback/ApplicationFinder.h"

#include <QCoreApplication>
#include <QSettings>

namespace Feedback {

void ApplicationFinder::commitAppLaunch()
{
    QSettings store(QCoreApplication::organizationName(), QStringLiteral("ApplicationDirectories"));
    store.setValue(QStringLiteral("%1/%2/%3")
                       .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion(),
                            QStringLiteral("Directory")),
                   QCoreApplication::applicationDirPath());
}

} // namespace Feedback
