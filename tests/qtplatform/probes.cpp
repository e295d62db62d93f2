// Child processes of the multi-process tests (see probes.h).
#include "probes.h"

#include "Base/Application.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace framory::test {
namespace {

// Flushes at once, so a parent reading the pipe gets each line as soon as it is written.
void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The arguments are "program --probe instance key words…". arguments[3] is the instance key, and
// the rest, joined by spaces, is the message. A second process reports whether its message was
// sent. The first process says "owner" and prints each message it receives until its loop ends.
int instanceProbe(int argc, char** argv)
{
    Base::Application app(argc, argv);
    const QStringList arguments = app.arguments();   // program --probe instance key words…
    app.initialize(arguments.value(3), false);
    if (app.isRunning()) {
        const bool sent = app.sendMessage(arguments.mid(4).join(QLatin1Char(' ')));
        say(sent ? QStringLiteral("sent") : QStringLiteral("not sent"));
        return 0;
    }
    QObject::connect(&app, &Base::Application::messageAvailable,
                     [](const QString& message) { say(QStringLiteral("message:") + message); });
    say(QStringLiteral("owner"));
    return app.exec();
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
    // Exit code 2 marks an unknown probe name.
    std::fprintf(stderr, "unknown probe %s\n", name);
    return 2;
}

} // namespace framory::test
