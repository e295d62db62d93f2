#pragma once
// SoftwareUpdate::OvMessageBox: the updater's modal message box.
#include <QString>

namespace SoftwareUpdate {

class OvMessageBox {
public:
    OvMessageBox() = delete;

    // With an action text: the action button and "Close"; without: "OK".
    // Returns the clicked button's position (0 the first, 1 "Close"; Escape
    // counts as "Close", or as "OK" when that is the only one), -1 for none.
    static int showMessage(const QString& text, const QString& informativeText, const QString& actionText);
};

} // namespace SoftwareUpdate
