// Base::FileSystem: name cleaning, collision-free paths, folders, copy,
// removal, show, open and run.
#include "Base/FileSystem.h"
#include "Base/Linux/ProcessRunner.h"

#include "installed_backend.h"
#include "support/qt/qt_print.h"
#include "recording_desktop.h"
#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Base::FileSystem;

namespace {

// Turns a name inside the temporary folder into a QString path; the tests call it with the default
// empty name wherever they need the folder itself.
QString tempPath(const framory::test::TempDir& dir, const char* name = "")
{
    return QString::fromStdString(dir.file(name));
}

// Creates the parent folders first, so nested paths such as "sub/inner.txt" need one call, then
// writes one byte; a failing ASSERT_TRUE here returns only from this helper, not from the calling
// test.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// One row of the table: the raw name and the name expected after cleaning.
struct NameCase {
    const char* in;
    const char* out;
};

// GoogleTest prints each parameter with this in test names and failures; only the raw input is
// shown, in quotes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << '"' << c.in << '"'; }

class InvalidSymbols : public testing::TestWithParam<NameCase> {};

// The rows expect some characters to vanish without a gap (':' and '?' in "a:b?c"), and
// separators, tabs, line breaks and control characters to turn into one space per run ("x\\y//z"
// gives "x y z"). Outer spaces are trimmed, a name made only of such characters ends empty, and
// accented letters pass unchanged.
TEST_P(InvalidSymbols, AreDroppedOrJoinedIntoOneSpace)
{
    EXPECT_EQ(FileSystem::filterInvalidSymbols(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(FileSystem, InvalidSymbols,
                         testing::Values(NameCase{"a:b?c", "abc"}, NameCase{"x\\y//z", "x y z"},
                                         NameCase{"  Summer trip  ", "Summer trip"}, NameCase{" */|\"<> ", ""},
                                         NameCase{"a\tb\r\nc", "a b c"}, NameCase{"bell\x07|esc\x1b", "bell esc"},
                                         NameCase{"Été à Paris", "Été à Paris"}));

TEST(FileSystem, UniquePathsAreNumberedWithoutStacking)
{
    framory::test::TempDir dir;
    const QString folder = tempPath(dir);
    const QString show = QDir(folder).filePath(QStringLiteral("Show.mp4"));
    EXPECT_EQ(FileSystem::generateUniqueFilePath(folder, QStringLiteral("Show"), QStringLiteral(".mp4")), show);
    // Once Show.mp4 exists on disk, the next call has to number the name, starting at 2.
    touch(show);
    const QString second = QDir(folder).filePath(QStringLiteral("Show (2).mp4"));
    EXPECT_EQ(FileSystem::generateUniqueFilePath(folder, QStringLiteral("Show"), QStringLiteral(".mp4")), second);
    // The fourth argument lists paths to count as taken although they are not on disk, so "Show
    // (2).mp4" is skipped and "(3)" follows on the plain base name instead of a stacked "Show (2)
    // (2).mp4".
    EXPECT_EQ(FileSystem::generateUniqueFilePath(folder, QStringLiteral("Show"), QStringLiteral(".mp4"), {second}),
              QDir(folder).filePath(QStringLiteral("Show (3).mp4")));

    // An empty base name yields a lower-case UUID in 8-4-4-4-12 hex groups followed by the
    // extension.
    const QString uuidName = QFileInfo(FileSystem::generateUniqueFilePath(folder, QString(), QStringLiteral(".mp4"))).fileName();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}\\.mp4$"))
                    .match(uuidName).hasMatch()) << uuidName.toStdString();
}

TEST(FileSystem, GeneratedPathsStayDirectlyInsideTheirFolder)
{
    framory::test::TempDir dir;
    // absolutePath normalises the folder so it compares equal to what QFileInfo::absolutePath
    // returns for the generated paths.
    const QString folder = QDir(tempPath(dir)).absolutePath();
    // Parent references, absolute paths and backslash separators must all still give a path whose
    // parent is exactly the folder and whose file name is not "..", for both the numbered and the
    // plain generator.
    for (const char* hostile : {"..", ".", "../../etc/passwd", "/etc/passwd", "a/../../b", "..\\..\\x"}) {
        const QString name = QString::fromUtf8(hostile);
        for (const QString& path : {FileSystem::generateUniqueFilePath(folder, name),
                                    FileSystem::generateFilePath(folder, name)}) {
            EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << hostile << " -> " << path.toStdString();
            EXPECT_NE(QFileInfo(path).fileName(), QStringLiteral("..")) << hostile;
        }
        // The part file sits beside the file it is made for.
        const QString target = folder + QStringLiteral("/") + name;
        // The target is joined by plain concatenation, so it may point outside the folder; only
        // the part file's sitting in the target's own folder is required.
        const QString part = FileSystem::generatePartFilePath(target);
        EXPECT_EQ(QFileInfo(part).absolutePath(), QFileInfo(target).absolutePath()) << hostile;
        EXPECT_TRUE(part.endsWith(QStringLiteral(".part")));
    }
}

TEST(FileSystem, PartFileNamesCarryTheBaseNameAndAUuid)
{
    // "/a/b.jpg" becomes "/a/b.<36-character UUID>.part": the folder and the base name without its
    // extension are kept.
    const QString part = FileSystem::generatePartFilePath(QStringLiteral("/a/b.jpg"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^/a/b\\.[0-9a-f-]{36}\\.part$")).match(part).hasMatch())
        << part.toStdString();
}

TEST(FileSystem, NameArithmetic)
{
    EXPECT_EQ(FileSystem::cropBaseName(QStringLiteral("abcdefgh"), 3), QStringLiteral("abcd~"));
    EXPECT_EQ(FileSystem::cropBaseName(QStringLiteral("abcdefgh"), 7), QStringLiteral("abcdefgh"));
    EXPECT_EQ(FileSystem::cropBaseName(QStringLiteral("abcdefgh"), 0), QStringLiteral("abcdefgh"));
    // Only the last extension counts: ".gz" is replaced and ".tar" stays; with no new extension
    // given, the last one is simply dropped.
    EXPECT_EQ(FileSystem::changeFilePathExt(QStringLiteral("/p/a.tar.gz"), QStringLiteral(".zip")),
              QStringLiteral("/p/a.tar.zip"));
    EXPECT_EQ(FileSystem::changeFilePathExt(QStringLiteral("/p/a.tar.gz")), QStringLiteral("/p/a.tar"));
    // On this platform no length limit is reported, and the maximum path length is the largest
    // 32-bit signed int.
    EXPECT_FALSE(FileSystem::isLengthLimitExists());
    EXPECT_EQ(FileSystem::maxPathLength(), 2147483647);
}

TEST(FileSystem, LocationsFollowTheStandardFolders)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // With both flags set, the application name given in main() is added as a subfolder, and the
    // isDir check below expects that folder to exist afterwards.
    EXPECT_EQ(FileSystem::location(QStandardPaths::AppLocalDataLocation, true, true),
              data + QStringLiteral("/qtplatform"));
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/qtplatform")).isDir());
    // Without the flags the first standard location comes back as is, with no subfolder.
    EXPECT_EQ(FileSystem::location(QStandardPaths::GenericDataLocation),
              QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation).first());

    // The resources folder is expected at "../Resources" beside the executable; the test creates
    // it with a "translations" subfolder and compares against the normalised absolute path.
    const QString resources = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
    QDir().mkpath(resources + QStringLiteral("/translations"));
    const QString canonical = QDir(resources).absolutePath();
    EXPECT_EQ(FileSystem::location(FileSystem::ResourcesLocation), canonical);
    EXPECT_EQ(FileSystem::location(FileSystem::ResourcesLocation, QStringLiteral("translations")),
              canonical + QStringLiteral("/translations"));
    // A subfolder that does not exist falls back to the resources folder itself.
    EXPECT_EQ(FileSystem::location(FileSystem::ResourcesLocation, QStringLiteral("missing")), canonical);
    // A Location value outside the known ones gives an empty string.
    EXPECT_EQ(FileSystem::location(static_cast<FileSystem::Location>(7)), QString());
}

TEST(FileSystem, CopiesFoldersFilesAndLinks)
{
    framory::test::TempDir dir;
    const QString source = tempPath(dir, "source");
    touch(source + QStringLiteral("/photo.jpg"));
    touch(source + QStringLiteral("/.hidden"));
    touch(source + QStringLiteral("/sub/inner.txt"));
    touch(tempPath(dir, "outside.txt"));
    // Three links: one to a file inside the source, one to a file outside it, and one with a
    // relative target.
    QFile::link(source + QStringLiteral("/photo.jpg"), source + QStringLiteral("/inside-link"));
    QFile::link(tempPath(dir, "outside.txt"), source + QStringLiteral("/outside-link"));
    QFile::link(QStringLiteral("sub/inner.txt"), source + QStringLiteral("/relative-link"));

    const QString flat = tempPath(dir, "flat");
    // With the last two arguments false the copy still takes hidden files but leaves out the
    // sub-folder.
    ASSERT_TRUE(FileSystem::copy(source, flat, false, false));
    EXPECT_TRUE(QFileInfo::exists(flat + QStringLiteral("/.hidden")));
    EXPECT_FALSE(QFileInfo::exists(flat + QStringLiteral("/sub")));

    const QString deep = tempPath(dir, "deep");
    // Default arguments copy recursively: a link into the source is re-pointed at the copy, a link
    // to the outside keeps its target, and the relative link resolves inside the copy.
    ASSERT_TRUE(FileSystem::copy(source, deep));
    EXPECT_TRUE(QFileInfo::exists(deep + QStringLiteral("/sub/inner.txt")));
    EXPECT_EQ(QFile::symLinkTarget(deep + QStringLiteral("/inside-link")), deep + QStringLiteral("/photo.jpg"));
    EXPECT_EQ(QFile::symLinkTarget(deep + QStringLiteral("/outside-link")), tempPath(dir, "outside.txt"));
    EXPECT_EQ(QFile::symLinkTarget(deep + QStringLiteral("/relative-link")), deep + QStringLiteral("/sub/inner.txt"));

    // An existing target is kept unless overwriting was asked for, also when read-only.
    const QString target = deep + QStringLiteral("/photo.jpg");
    // The read-only target shows that an asked-for overwrite still succeeds on such a file.
    QFile::setPermissions(target, QFileDevice::ReadOwner);
    EXPECT_FALSE(FileSystem::copy(source + QStringLiteral("/sub/inner.txt"), target));
    EXPECT_TRUE(FileSystem::copy(source + QStringLiteral("/sub/inner.txt"), target, true));
    // A missing source makes the copy fail.
    EXPECT_FALSE(FileSystem::copy(tempPath(dir, "missing"), tempPath(dir, "x")));
}

TEST(FileSystem, RemovesContentOrWholeFolders)
{
    framory::test::TempDir dir;
    const QString folder = tempPath(dir, "folder");
    touch(folder + QStringLiteral("/a.txt"));
    touch(folder + QStringLiteral("/sub/b.txt"));
    // The call fails, yet a.txt is already gone: files removed before the failure stay removed, so
    // a.txt is made again below.
    EXPECT_FALSE(FileSystem::remove(folder, false, false));     // holds a sub-folder
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/a.txt")));
    touch(folder + QStringLiteral("/a.txt"));
    // With the second argument true only the contents go and the emptied folder remains; the
    // default call after it removes the folder itself.
    EXPECT_TRUE(FileSystem::remove(folder, true));
    EXPECT_TRUE(QDir(folder).isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(FileSystem::remove(folder));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Removing a path that no longer exists reports failure.
    EXPECT_FALSE(FileSystem::remove(folder));
}

TEST(FileSystem, ShowRevealsFilesAndOpensFolders)
{
    framory::test::TempDir dir;
    const QString file = tempPath(dir, "clip.mp4");
    touch(file);
    framory::test::RecordingDesktop::Installed desktop;
    // Paths that do not exist are neither revealed nor opened.
    FileSystem::show(tempPath(dir, "missing.mp4"));
    FileSystem::open(tempPath(dir, "missing.mp4"));
    EXPECT_TRUE(desktop.calls.revealed.isEmpty());
    EXPECT_TRUE(desktop.calls.opened.isEmpty());

    // A file passed to show is revealed, while a folder passed to show is opened as a local URL,
    // so the opened list holds the folder before the file.
    FileSystem::show(file);
    FileSystem::show(tempPath(dir));
    FileSystem::open(file);
    EXPECT_EQ(desktop.calls.revealed, QStringList{file});
    EXPECT_EQ(desktop.calls.opened,
              (QList<QUrl>{QUrl::fromLocalFile(QDir(tempPath(dir)).absolutePath()), QUrl::fromLocalFile(file)}));
}

// Keeps what it was asked to run; every run succeeds.
class RecordingRunner : public Base::Linux::ProcessRunner {
public:
    // Keeps a borrowed pointer: the vector must outlive the runner, and each run appends a copy of
    // the request.
    explicit RecordingRunner(std::vector<Run>* runs) : runs_(runs) {}
    bool run(const Run& run) override
    {
        runs_->push_back(run);
        return true;
    }

private:
    std::vector<Run>* runs_;
};

TEST(FileSystem, RunPassesTheArgumentVectorWithTheAskedRightsAndWait)
{
    using Base::Linux::ProcessRunner;
    std::vector<ProcessRunner::Run> runs;
    // Arguments with spaces and shell syntax must reach the runner unchanged in one argument
    // vector.
    const QStringList command{QStringLiteral("/usr/bin/cp"), QStringLiteral("a b"), QStringLiteral("; rm -rf ~")};
    {
        // The recording runner stays installed only inside this block; InstalledBackend then puts
        // the previous back-end back, so the runs below are real.
        framory::test::InstalledBackend<ProcessRunner> recording(std::make_unique<RecordingRunner>(&runs));
        // The loop order makes indices 0 and 1 non-administrator and 2 and 3 administrator, with
        // the odd indices waiting, which the checks below rely on.
        for (const bool administrator : {false, true})
            for (const bool wait : {false, true})
                EXPECT_TRUE(FileSystem::run(command, administrator, wait));
    }
    ASSERT_EQ(runs.size(), 4u);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].argv, command);
        EXPECT_EQ(runs[i].admin, i >= 2) << i;
        EXPECT_EQ(runs[i].wait, i % 2 == 1) << i;
    }

    // For real: a command line in one word is a program name, never a shell's input.
    framory::test::TempDir dir;
    const QString pwned = tempPath(dir, "pwned");
    // The whole command in one element is looked up as a program named "touch <path>", which does
    // not exist, so the run fails and no file appears.
    EXPECT_FALSE(FileSystem::run({QStringLiteral("touch ") + pwned}, false, true));
    EXPECT_FALSE(QFileInfo::exists(pwned));
    EXPECT_TRUE(FileSystem::run({QStringLiteral("touch"), pwned}, false, true));
    EXPECT_TRUE(QFileInfo::exists(pwned));
    // When waiting, a non-zero exit status is reported as failure.
    EXPECT_FALSE(FileSystem::run({QStringLiteral("false")}, false, true));
}

} // namespace
