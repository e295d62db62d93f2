#pragma once
// AppUtils::ApplicationDesc: the product description main hands to the
// start-up chain (names, version, service ids, single-instance key, icon,
// installer GUID). A plain value; the chain keeps its own copy.
#include <QString>

namespace AppUtils {

struct ApplicationDesc {
    QString organizationName;    // settings location
    QString applicationName;     // also the data folder's name
    QString applicationVersion;
    QString updateId;            // updater application id, agreement name
    QString messagesId;          // message feed and advertisement product id
    QString translationId;       // translation file prefix
    QString urlParamsId;         // "source" of decorated web links
    QString singleInstanceKey;
    QString versionSuffix;       // "/" + suffix on reported versions when not empty
    QString iconPath;
    QString installerGuid;
    int flags = 0;
};

} // namespace AppUtils
