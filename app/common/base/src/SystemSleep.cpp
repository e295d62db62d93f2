// Base::SystemSleep: the stored choice and the inhibitor it allows.
#include "Base/SystemSleep.h"

#include "Base/Linux/SleepInhibitor.h"

#include <QSettings>

namespace Base {
namespace {

constexpr char preventSleepKey[] = "Settings/preventSleep";

// enabled is the stored choice, prevented tells whether the inhibitor is held, and initialized
// tells whether the choice has been read.
struct State {
    bool enabled = false;
    bool prevented = false;
    bool initialized = false;
};

State& state()
{
    static State s;
    return s;
}

// Every accessor calls this, so the setting is read lazily on the first use.
void restoreOnce()
{
    if (!state().initialized)
        SystemSleep::restore();
}

} // namespace

bool SystemSleep::isAvailable()
{
    return true;
}

void SystemSleep::restore()
{
    // A missing key reads as false.
    state().enabled = QSettings().value(QLatin1String(preventSleepKey), false).toBool();
    state().initialized = true;
}

// Tells a choice never made apart from an explicit false.
bool SystemSleep::isSet()
{
    return QSettings().contains(QLatin1String(preventSleepKey));
}

bool SystemSleep::isEnabled()
{
    restoreOnce();
    return state().enabled;
}

// The signal goes out only when an instance exists. The setting is written after the state
// changes.
void SystemSleep::setEnabled(bool enabled)
{
    restoreOnce();
    if (enabled == state().enabled)
        return;
    state().enabled = enabled;
    if (SystemSleep* object = instance())
        emit object->preventingEnabledChanged();
    QSettings().setValue(QLatin1String(preventSleepKey), enabled);
}

bool SystemSleep::isPrevented()
{
    restoreOnce();
    return state().prevented;
}

// Does nothing while the choice is off. prevented takes the inhibitor's result, so a failed
// prevent leaves it false and the next request with true tries again.
void SystemSleep::preventIf(bool prevent)
{
    restoreOnce();
    if (!state().enabled || prevent == state().prevented)
        return;
    Linux::SleepInhibitor& inhibitor = Linux::SleepInhibitor::current();
    if (prevent) {
        state().prevented = inhibitor.prevent();
    } else {
        inhibitor.cancel();
        state().prevented = false;
    }
}

} // namespace Base
