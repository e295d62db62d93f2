#pragma once
// Opening addresses that come from remote texts (advertisements, news,
// notification descriptions): only web pages are opened, never local files
// or scripts.
#include <QString>

class QUrl;

namespace AppUtils::Qml::WebLink {

// True for an http or https address with a host.
bool isWebAddress(const QUrl& url);

// Opens the address (parsed tolerantly) in the browser when it is a web
// address; returns whether it was handed to the desktop.
bool open(const QString& address);

} // namespace AppUtils::Qml::WebLink
