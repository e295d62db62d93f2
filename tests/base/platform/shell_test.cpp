// Base::Shell: argument vectors reach the program as they are, exit codes
// decide the result, administrator runs go through pkexec.
#include "Base/Linux/ProcessRunner.h"
#include "Base/Shell.h"

#include "installed_backend.h"
#include "support/qt/qt_print.h"
#include "support/qt/qt_wait.h"
#include "support/file_contents.h"
#include "support/temp_dir.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using Base::Shell;
using framory::test::TempDir;

// A program that writes its arguments, each ended by a NUL byte, to $1.
QString makeRecorder(const TempDir& dir, const char* name)
{
    // The script takes its first argument as the output file, shifts it off and writes the rest,
    // each ended by a NUL, so arguments with spaces, quotes or line breaks stay apart; owner-only
    // read, write and execute make it runnable.
    const QString path = QString::fromStdString(dir.file(name));
    framory::test::writeFile(path.toStdString(), "#!/bin/sh\nout=\"$1\"\nshift\nprintf '%s\\0' \"$@\" > \"$out\"\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList recorded(const QString& file)
{
    // Splitting on NUL leaves an empty element after the last terminator: "a\0\0" gives a, an
    // empty word and a trailing empty element. Only the trailing one is removed, so an empty
    // argument survives.
    QStringList words = QString::fromStdString(framory::test::readFile(file.toStdString())).split(QChar(0));
    words.removeLast();   // after the last NUL
    return words;
}

// Each string would do something if a shell read it; all must reach the recorder unchanged, the
// empty one included, and the file named pwned must never appear.
TEST(Shell, HostileArgumentsStayArguments)
{
    TempDir dir;
    const QString recorder = makeRecorder(dir, "recorder");
    const QString out = QString::fromStdString(dir.file("argv"));
    const QString pwned = QString::fromStdString(dir.file("pwned"));
    const QStringList hostile{QStringLiteral("; touch ") + pwned,
                              QStringLiteral("$(touch ") + pwned + QStringLiteral(")"),
                              QStringLiteral("`touch ") + pwned + QStringLiteral("`"),
                              QStringLiteral("a b"), QStringLiteral("\"quoted\""), QStringLiteral("'single'"),
                              QStringLiteral("line\nbreak"), QStringLiteral("*"), QStringLiteral("> ") + pwned,
                              QStringLiteral("-rf"), QString()};
    // The run is waited, so the recorder has written its file by the time it is read.
    ASSERT_TRUE(Shell::runCommand(QStringList{recorder, out} + hostile, Shell::User, true));
    EXPECT_EQ(recorded(out), hostile);
    EXPECT_FALSE(QFileInfo::exists(pwned));
}

TEST(Shell, WaitedRunsReportTheExitCode)
{
    EXPECT_TRUE(Shell::runCommand({QStringLiteral("true")}, Shell::User, true));
    EXPECT_FALSE(Shell::runCommand({QStringLiteral("false")}, Shell::Current, true));
    // A program that cannot start fails whether or not the run is waited, and an empty argument
    // vector fails too.
    EXPECT_FALSE(Shell::runCommand({QStringLiteral("/nonexistent/program")}, Shell::User, true));
    EXPECT_FALSE(Shell::runCommand({QStringLiteral("/nonexistent/program")}, Shell::User, false));
    EXPECT_FALSE(Shell::runCommand({}, Shell::User, true));
    EXPECT_FALSE(Shell::runScript(QStringLiteral("exit 4"), Shell::User, true));
    EXPECT_TRUE(Shell::runScript(QStringLiteral("test \"$(echo ok)\" = ok"), Shell::User, true));
    // A crash is no success.
    EXPECT_FALSE(Shell::runScript(QStringLiteral("kill -SEGV $$"), Shell::User, true));
}

// Not waited, the call reports only that the program started, so the test polls until the recorder
// has written what it got.
TEST(Shell, BackgroundApplicationsStartAndRunOn)
{
    TempDir dir;
    const QString recorder = makeRecorder(dir, "recorder");
    const QString out = QString::fromStdString(dir.file("argv"));
    ASSERT_TRUE(Shell::runApplication(recorder, {out, QStringLiteral("-x")}, Shell::User, false));
    ASSERT_TRUE(framory::test::waitFor([&] { return recorded(out) == QStringList{QStringLiteral("-x")}; }));
}

TEST(Shell, AdministratorRunsGoThroughPkexecUnlessRoot)
{
    using Base::Linux::ProcessRunner;
    using Base::Linux::SpawnRunner;
    const ProcessRunner::Run run{{QStringLiteral("/usr/bin/cp"), QStringLiteral("a b")}, true, true, false};
    // With false given to SpawnRunner and the run's second field true, pkexec is put in front.
    // SpawnRunner(true), or a second field of false, leaves argv as it is, and "a b" stays one
    // element.
    EXPECT_EQ(SpawnRunner(false).spawnedArgv(run),
              (QStringList{QStringLiteral("pkexec"), QStringLiteral("/usr/bin/cp"), QStringLiteral("a b")}));
    EXPECT_EQ(SpawnRunner(true).spawnedArgv(run), run.argv);
    EXPECT_EQ(SpawnRunner(false).spawnedArgv({run.argv, false, true, false}), run.argv);

    // A stand-in pkexec on PATH that records its arguments and runs them.
    TempDir dir;
    const QString record = QString::fromStdString(dir.file("pkexec-argv"));
    const QString pkexec = QString::fromStdString(dir.file("pkexec"));
    // The fake pkexec records its arguments and then execs them, so the command's exit status
    // becomes its own.
    framory::test::writeFile(pkexec.toStdString(),
                             "#!/bin/sh\nprintf '%s\\0' \"$@\" > '" + record.toStdString() + "'\nexec \"$@\"\n");
    QFile::setPermissions(pkexec, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // Its folder goes first on PATH so this pkexec is found. Only EXPECT checks follow, so the old
    // PATH is always put back below.
    qputenv("PATH", QFile::encodeName(QString::fromStdString(dir.path().string())) + ":" + path);
    {
        framory::test::InstalledBackend<ProcessRunner> notRoot(std::make_unique<SpawnRunner>(false));
        // The script reaches pkexec as /bin/sh, -c and the script text, and exit 3 passes back
        // through the exec as a failure.
        EXPECT_FALSE(Shell::runScript(QStringLiteral("exit 3"), Shell::Admin, true));
        EXPECT_EQ(recorded(record),
                  (QStringList{QStringLiteral("/bin/sh"), QStringLiteral("-c"), QStringLiteral("exit 3")}));
        EXPECT_TRUE(Shell::runCommand({QStringLiteral("true")}, Shell::Admin, true));
    }
    qputenv("PATH", path);
}

} // namespace
