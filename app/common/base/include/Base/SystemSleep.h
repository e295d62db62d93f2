#pragma once
// Base::SystemSleep: the user's choice whether the computer may fall asleep
// while the application works ("Settings/preventSleep"), and the inhibitor
// held while work runs and the choice is on. QML: the singleton "SystemSleep".
#include "Base/SafeSingleton.h"

namespace Base {

class SystemSleep : public SafeSingleton<SystemSleep> {
    Q_OBJECT
    Q_PROPERTY(bool available READ isAvailable CONSTANT)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY preventingEnabledChanged)
public:
    static bool isAvailable();
    // Reads the stored choice (default false).
    static void restore();
    // Whether a choice is stored at all.
    static bool isSet();
    static bool isEnabled();
    // Stores a changed choice and announces it; takes or releases nothing.
    static void setEnabled(bool enabled);
    static bool isPrevented();
    // Holds (true) or releases (false) the inhibitor, only while the choice is on.
    static void preventIf(bool prevent);

signals:
    void preventingEnabledChanged();

protected:
    SystemSleep() = default;
};

} // namespace Base
