#pragma once
// Addresses the updater's windows show or open: the maker's support address
// as text and web pages opened in the user's browser.
#include <QString>

namespace SoftwareUpdate::BrowserLinks {

// The support address without any "mailto:" (in any case), for a message.
QString supportAddressText(const QString& supportMail);

// Opens an address of the appcast or of the link provider, read tolerantly.
void open(const QString& address);

} // namespace SoftwareUpdate::BrowserLinks
