// A private D-Bus daemon with the fake desktop services (see private_bus.h).
#include "private_bus.h"

#include "support/file_contents.h"
#include "support/qt/qt_wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

namespace framory::test {
namespace {

// Milliseconds allowed for the daemon's socket, the fake services' "ready" line and each awaited
// record.
constexpr int startDeadlineMs = 20000;

// Applies the shared deadline to any condition polled through waitFor.
template <typename Condition>
bool waitUntil(Condition condition)
{
    return waitFor(condition, startDeadlineMs);
}

} // namespace

// A function-local static: the bus is started on first use, shared by every caller in the process
// and destroyed at exit.
PrivateBus& PrivateBus::instance()
{
    static PrivateBus bus;
    return bus;
}

PrivateBus::PrivateBus()
{
    // This static finishes construction before the bus does, so it is destroyed after the bus, and
    // the processes are signalled before their folder goes.
    static QTemporaryDir folder;
    folder_ = folder.path();
    const QString socket = folder_ + QStringLiteral("/bus");
    address_ = QStringLiteral("unix:path=") + socket;
    recordFile_ = folder_ + QStringLiteral("/record.txt");

    // Started detached with its pid kept for the destructor; its readiness is judged only by the
    // socket file appearing.
    QProcess::startDetached(QStringLiteral("dbus-daemon"),
                            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                             QStringLiteral("--address=") + address_},
                            QString(), &daemonPid_);
    if (!waitUntil([&] { return QFile::exists(socket); })) {
        ADD_FAILURE() << "dbus-daemon did not start";
        return;
    }
    QProcess service;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    service.setProcessEnvironment(environment);
    // Debian's interpreter: python3-dbus and python3-gi are installed for it.
    service.setProgram(QStringLiteral("/usr/bin/python3"));
    service.setArguments({QStringLiteral(FRAMORY_TEST_PEERS "/fake_services.py"), recordFile_});
    service.startDetached(&servicePid_);
    // The script writes "ready" into the record file once it is listening; recorded() strips that
    // line out.
    if (!waitUntil([&] { return readFile(recordFile_.toStdString()).find("ready") != std::string::npos; }))
        ADD_FAILURE() << "the fake services did not start";
}

PrivateBus::~PrivateBus()
{
    // Only pids that were set get SIGTERM, and the destructor does not wait for either process to
    // end.
    if (servicePid_ > 0)
        ::kill(pid_t(servicePid_), SIGTERM);
    if (daemonPid_ > 0)
        ::kill(pid_t(daemonPid_), SIGTERM);
}

// Each name opens a connection of its own to the private bus address.
QDBusConnection PrivateBus::connect(const QString& name) const
{
    return QDBusConnection::connectToBus(address_, name);
}

QStringList PrivateBus::recorded() const
{
    const QString text = QString::fromStdString(readFile(recordFile_.toStdString()));
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.removeAll(QStringLiteral("ready"));
    return lines;
}

// Returns true once at least `lines` records other than "ready" exist, or false when the deadline
// passes.
bool PrivateBus::waitForRecord(int lines) const
{
    return waitUntil([&] { return recorded().size() >= lines; });
}

} // namespace framory::test
