// Feedback::Advertisement: the switches, and no advertisement.
#include "Feedback/Advertisement.h"

namespace Feedback {

Advertisement::Advertisement(orvane::http::HttpApplicationContext& context, const QString& applicationId,
                             const QString& version, const QString& address)
    : context_(context), applicationId_(applicationId), version_(version), address_(address)
{
}

void Advertisement::setEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    emit adEnabledChanged();
}

void Advertisement::setVisible(bool visible)
{
    if (visible_ == visible)
        return;
    visible_ = visible;
    emit visibleChanged();
}

void Advertisement::retreive(const QString&) {}

void Advertisement::retreiveIgnoringRestrictions(const QString&) {}

} // namespace Feedback
