#pragma once
// Base::Linux::SleepInhibitor: keeps the computer from idle sleep. The real
// one holds a logind inhibitor lock ("idle:sleep", mode "block") taken over
// the system bus, released by closing its file descriptor; without logind
// nothing can be held. Tests install a stand-in (Backend::setCurrent).
#include "Base/Linux/Backend.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>

namespace Base::Linux {

class SleepInhibitor : public Backend<SleepInhibitor> {
public:
    virtual ~SleepInhibitor() = default;
    // True when an inhibitor is held (already or now).
    virtual bool prevent() = 0;
    virtual void cancel() = 0;

    // logind on the system bus.
    static std::unique_ptr<SleepInhibitor> makeDefault();
};

class LogindInhibitor : public SleepInhibitor {
public:
    // `who` names the application in the login manager's list.
    LogindInhibitor(const QDBusConnection& bus, QString who);
    bool prevent() override;
    void cancel() override;

private:
    QDBusConnection bus_;
    QString who_;
    QDBusUnixFileDescriptor lock_;
};

} // namespace Base::Linux
