// Base::Linux::LogindInhibitor: idle-sleep inhibitor lock of logind.
#include "Base/Linux/SleepInhibitor.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusReply>

namespace Base::Linux {

std::unique_ptr<SleepInhibitor> SleepInhibitor::makeDefault()
{
    return std::make_unique<LogindInhibitor>(QDBusConnection::systemBus(), QCoreApplication::applicationName());
}

LogindInhibitor::LogindInhibitor(const QDBusConnection& bus, QString who) : bus_(bus), who_(std::move(who)) {}

bool LogindInhibitor::prevent()
{
    if (lock_.isValid())
        return true;
    if (!bus_.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << who_ << QStringLiteral("Prevent system sleep") << QStringLiteral("block");
    // A missing login manager answers at once with an error.
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus_.call(call, QDBus::Block, 5000);
    if (!reply.isValid() || !reply.value().isValid())
        return false;
    lock_ = reply.value();
    return true;
}

void LogindInhibitor::cancel()
{
    // The lock ends when its last descriptor is closed.
    lock_ = QDBusUnixFileDescriptor();
}

} // namespace Base::Linux
