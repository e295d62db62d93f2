#pragma once
// Opening addresses that come from remote texts (advertisements, news,
// notification descriptions): only web pages are opened, never local files
// or scripts.
#include "Feedback/UrlParams.h"

#include <QString>

class QUrl;

namespace Feedback::WebLink {

// True for an http or https address with a host.
bool isWebAddress(const QUrl& url);

// Opens the address (parsed tolerantly) in the browser when it is a web
// address; returns whether it was handed to the desktop.
bool open(const QString& address);

// The same for an address of the maker's pages from a remote text: a web
// address gets the URL parameters (UrlParams::addParams with `options`)
// before it is opened; anything else is not opened.
bool openDecorated(const QString& address, UrlParams::Options options);

} // namespace Feedback::WebLink
