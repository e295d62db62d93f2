#pragma once
// Framory::Product: this product's description, the values main hands to the
// start-up chain. The organization name decides where the settings live, so
// it and the installer GUID never change.
#include "AppUtils/ApplicationDesc.h"

namespace Framory::Product {

constexpr char organizationName[] = "framory.app";
constexpr char installerGuid[] = "5f1c7a2e-93b4-4d06-8e21-c0a7d94b3f58";
constexpr char mainQmlUrl[] = "qrc:/Qml/Main.qml";
// The user agent of every request of the application's HTTP context.
constexpr char userAgent[] = "Mozilla/5.0 (Windows NT 6.3; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/33.0.1750.117 Safari/537.36";

// The application version is the one line of <appdir>/Resources/version,
// which the build writes (a test bumps it to make a newer release); the
// compiled version when the file is missing or holds no version.
AppUtils::ApplicationDesc description();

// The version in `versionFile` when it holds one to four dotted numbers,
// else `compiled`.
QString installedVersion(const QString& versionFile, const QString& compiled);

} // namespace Framory::Product
