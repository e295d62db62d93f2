// Base::Linux::ProcessRunner: the process's runner and the spawning one.
#include "Base/Linux/ProcessRunner.h"

#include <QProcess>

#include <unistd.h>

namespace Base::Linux {
std::unique_ptr<ProcessRunner> ProcessRunner::makeDefault()
{
    return std::make_unique<SpawnRunner>();
}

// The root flag can be passed in; the default constructor takes it from the effective user id.
SpawnRunner::SpawnRunner(bool runningAsRoot) : runningAsRoot_(runningAsRoot) {}

SpawnRunner::SpawnRunner() : SpawnRunner(::geteuid() == 0) {}

QStringList SpawnRunner::spawnedArgv(const Run& run) const
{
    // Admin runs go through pkexec unless the process is already root: {"cp","a","b"} becomes
    // {"pkexec","cp","a","b"}.
    if (run.admin && !runningAsRoot_)
        return QStringList{QStringLiteral("pkexec")} + run.argv;
    return run.argv;
}

bool SpawnRunner::run(const Run& run)
{
    const QStringList argv = spawnedArgv(run);
    QProcess process;
    process.setProgram(argv.front());
    process.setArguments(argv.mid(1));
    // Input comes from the null device, so the child never waits on our stdin.
    process.setStandardInputFile(QProcess::nullDevice());
    if (run.quiet) {
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
    } else {
        // When not quiet, the child writes straight to our own stdout and stderr.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    if (!run.wait)
        return process.startDetached();
    process.start();
    // Waits with no time limit; a failed start also returns false here.
    if (!process.waitForFinished(-1))
        return false;
    // Success needs a normal exit with code 0; a crash counts as failure.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace Base::Linux
