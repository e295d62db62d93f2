#pragma once
// SoftwareUpdate::BundleLayout: where things lie in an application folder
// and in an update archive. The application folder holds the executable at
// bin/<appId>; an update archive holds the new folder as <appId>.app (or
// <appName>.app) with the executable at <appId>.app/bin/<appId>.
#include <QString>

namespace SoftwareUpdate::BundleLayout {

// The new application folder in an extracted archive: name + this suffix.
constexpr char kBundleSuffix[] = ".app";
// The folder of the executable inside an application folder.
constexpr char kExecutableFolder[] = "bin";
// The file written and removed to learn whether a folder is writable.
constexpr char kWriteProbe[] = "check.write";

// The application folder of a program whose executable lies in
// `applicationDirPath`: one up from a folder named "bin", else that folder.
QString installedFolder(const QString& applicationDirPath);

// The executable of the application folder `bundleFolder`.
QString executablePath(const QString& bundleFolder, const QString& appId);

// Whether the probe file can be made (and is removed again) in `folder`.
bool canWrite(const QString& folder);

} // namespace SoftwareUpdate::BundleLayout
