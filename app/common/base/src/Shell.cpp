// Base::Shell: argument-vector runs through the process runner.
#include "Base/Shell.h"

#include "Base/Linux/ProcessRunner.h"

namespace Base {
namespace {

// An empty argument vector or an empty program name is rejected before the runner is reached.
// Admin becomes the runner's boolean flag.
bool runThrough(QStringList argv, Shell::Privileges privileges, bool wait, bool quiet)
{
    if (argv.isEmpty() || argv.front().isEmpty())
        return false;
    return Linux::ProcessRunner::current().run({std::move(argv), privileges == Shell::Admin, wait, quiet});
}

} // namespace

bool Shell::isAdmin()
{
    return true;
}

bool Shell::runCommand(const QStringList& command, Privileges privileges, bool wait)
{
    return runThrough(command, privileges, wait, false);
}

bool Shell::runScript(const QString& script, Privileges privileges, bool wait)
{
    // The script is passed to /bin/sh -c as a single argument, so the shell interprets its syntax.
    return runThrough({QStringLiteral("/bin/sh"), QStringLiteral("-c"), script}, privileges, wait, false);
}

bool Shell::runApplication(const QString& application, const QStringList& arguments, Privileges privileges, bool wait)
{
    // The quiet flag is set only here; runCommand and runScript pass false.
    return runThrough(QStringList{application} + arguments, privileges, wait, true);
}

} // namespace Base
