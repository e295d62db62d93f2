#pragma once
// Base::AutoStart: adds the application to the programs the desktop starts
// at login, or removes it. QML: the singleton "AutoStart".
#include "Base/SafeSingleton.h"

namespace Base {

class AutoStart : public SafeSingleton<AutoStart> {
    Q_OBJECT
    Q_PROPERTY(bool available READ isAvailable CONSTANT)
    Q_PROPERTY(bool autoStarted READ isAutoStarted CONSTANT)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY autoStartEnabledChanged)
public:
    static bool isAvailable();
    // A start at login is not told from another start.
    static bool isAutoStarted();
    static bool isEnabled();
    // Adds or removes the entry; autoStartEnabledChanged when the state read
    // before and after differs.
    static void setEnabled(bool enabled);

signals:
    void autoStartEnabledChanged();

protected:
    AutoStart() = default;
};

} // namespace Base
