// Feedback::Affiliate: the stored affiliate id.
#include "Feedback/Affiliate.h"

#include <QSettings>

namespace Feedback {

QString Affiliate::identifier()
{
    static const QString id = QSettings().value(QStringLiteral("Analytics/affiliateId")).toString();
    return id;
}

} // namespace Feedback
