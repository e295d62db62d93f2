// Child processes of the multi-process tests (see probes.h).
#include "probes.h"

#include "Base/Application.h"
#include "Base/CrashDump.h"
#include "Base/NetworkReachability.h"
#include "orvane/http/http_context.h"

#include "support/qt/qt_wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace framory::test {
namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int instanceProbe(int argc, char** argv)
{
    Base::Application app(argc, argv);
    const QStringList arguments = app.arguments();   // program --probe instance key words…
    app.initialize(arguments.value(3), false);
    if (app.isRunning()) {
        const int waitMs = qEnvironmentVariableIsSet("FRAMORY_PROBE_HANDOVER_MS")
                               ? qEnvironmentVariableIntValue("FRAMORY_PROBE_HANDOVER_MS")
                               : 120000;
        switch (app.handOver(arguments.mid(4).join(QLatin1Char(' ')), waitMs)) {
        case Base::Application::HandOver::Delivered: say(QStringLiteral("sent")); return 0;
        case Base::Application::HandOver::NoAnswer: say(QStringLiteral("no answer")); return 1;
        case Base::Application::HandOver::OwnerGone: break;
        }
    }
    QObject::connect(&app, &Base::Application::messageAvailable,
                     [](const QString& message) { say(QStringLiteral("message:") + message); });
    // The test closes our input to end us the normal way: the last process
    // to detach removes the block.
    bool linger = false;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char byte;
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        linger = n > 0 && byte == 'q';
        if (n <= 0 || linger)
            app.quit();
    });
    say(QStringLiteral("owner"));
    const int code = app.exec();
    if (linger) {
        // As a quitting program's last steps: the block and the process live on.
        say(QStringLiteral("quit"));
        char byte;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
    }
    return code;
}

bool ip(const QString& arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments.split(QLatin1Char(' '))) == 0;
}

// Inside a fresh network namespace (only a loopback that is down): the
// reachability as routes come and go, then a notice left queued for an
// object that is deleted before it runs.
int reachabilityProbe(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    orvane::http::HttpApplicationContext context;
    Base::NetworkReachability::initialize(context, QStringList{});
    Base::NetworkReachability* reachability = Base::NetworkReachability::instance();
    QStringList order;
    QObject::connect(reachability, &Base::NetworkReachability::reachableChanged,
                     [&] { order << QStringLiteral("changed"); });
    QObject::connect(reachability, &Base::NetworkReachability::reachableUpdated,
                     [&] { order << QStringLiteral("updated"); });
    const auto report = [&](const char* step) {
        say(QStringLiteral("%1 reachable=%2").arg(QLatin1String(step)).arg(reachability->isReachable()));
    };

    report("start");
    if (!ip(QStringLiteral("link set lo up")) || !ip(QStringLiteral("link add v0 type veth peer name v1"))
        || !ip(QStringLiteral("link set v1 up")) || !ip(QStringLiteral("link set v0 up"))
        || !ip(QStringLiteral("addr add 10.9.0.2/24 dev v0")))
        return 3;
    waitFor([&] { return !order.isEmpty(); });
    report("link-up");
    order.clear();
    ip(QStringLiteral("route add default via 10.9.0.1"));
    waitFor([&] { return reachability->isReachable() && order.size() >= 2; });
    report("default-route");
    say(QStringLiteral("order ") + order.mid(0, 2).join(QLatin1Char(' ')));
    ip(QStringLiteral("link set v0 down"));
    waitFor([&] { return !reachability->isReachable(); });
    report("link-down");

    // A notice is read (one pass of the event loop takes it from the socket
    // and queues the emission), then the object goes before the emission
    // runs: it must be dropped (the sanitizers watch for a use after free).
    ip(QStringLiteral("link set v0 up"));
    QCoreApplication::processEvents();
    delete reachability;
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    say(QStringLiteral("deleted instance=%1").arg(Base::NetworkReachability::instance() == nullptr ? 0 : 1));
    return 0;
}

// Crash reporting armed, then a fatal signal ("segv"), a kill that no
// handler sees ("kill") or a normal end ("exit").
int crashProbe(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationVersion(QStringLiteral("2.0.1.1055"));
    const QStringList arguments = app.arguments();   // program --probe crash database segv|kill|exit
    Base::CrashDump::init(arguments.value(3), QStringLiteral("https://crash.example/upload"),
                          {{QStringLiteral("app.log"), QStringLiteral("/logs/app.log")}});
    say(QStringLiteral("reports=%1").arg(Base::CrashDump::numberOfCrashes()));
    if (arguments.value(4) == QLatin1String("segv"))
        ::raise(SIGSEGV);
    if (arguments.value(4) == QLatin1String("kill"))
        ::raise(SIGKILL);
    return 0;
}

} // namespace

QString probeProgram()
{
    return QCoreApplication::applicationFilePath();
}

int runProbe(int argc, char** argv)
{
    const char* name = argv[2];
    if (std::strcmp(name, "instance") == 0)
        return instanceProbe(argc, argv);
    if (std::strcmp(name, "crash") == 0)
        return crashProbe(argc, argv);
    if (std::strcmp(name, "reachability") == 0)
        return reachabilityProbe(argc, argv);
    std::fprintf(stderr, "unknown probe %s\n", name);
    return 2;
}

} // namespace framory::test
