// Base::Qml::ProxyImageProvider
#include "Base/Qml/ProxyImageProvider.h"

namespace Base::Qml {

// Every request is passed on to target, whose image type is taken at construction, so target must
// not be null then.
ProxyImageProvider::ProxyImageProvider(QQuickImageProvider* target)
    : QQuickImageProvider(target->imageType()), target_(target)
{
}

ProxyImageProvider::~ProxyImageProvider() = default;

QImage ProxyImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    return target_->requestImage(id, size, requestedSize);
}

QPixmap ProxyImageProvider::requestPixmap(const QString& id, QSize* size, const QSize& requestedSize)
{
    return target_->requestPixmap(id, size, requestedSize);
}

} // namespace Base::Qml
