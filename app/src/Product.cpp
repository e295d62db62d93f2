// Framory::Product::description.
#include "Framory/Product.h"

namespace Framory::Product {

AppUtils::ApplicationDesc description()
{
    AppUtils::ApplicationDesc desc;
    desc.organizationName = QString::fromLatin1(organizationName);
    desc.applicationName = QStringLiteral("Framory");
    desc.applicationVersion = QStringLiteral("2.0.1.1055");
    desc.updateId = QStringLiteral("framory");
    desc.messagesId = QStringLiteral("slideshow");
    desc.translationId = QStringLiteral("framory");
    desc.urlParamsId = QStringLiteral("framory");
    desc.singleInstanceKey = QStringLiteral("FRAMORY");
    desc.iconPath = QStringLiteral(":/image/application-icon.ico");
    desc.installerGuid = QString::fromLatin1(installerGuid);
    return desc;
}

} // namespace Framory::Product
