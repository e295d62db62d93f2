// Base::FileSystem: names, paths, folders, copy, removal, show, open and run.
#include "Base/FileSystem.h"

#include "Base/Linux/DesktopServices.h"
#include "Base/Shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUuid>

#include <climits>

#include <unistd.h>

namespace Base {
namespace {

// Marks the characters that filterInvalidSymbols turns into spaces: the listed punctuation, every
// control character below 0x20, and DEL (0x7f).
bool separatesWords(QChar c)
{
    static const QString set = QStringLiteral("*/|\"<>\\");
    return set.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7f;
}

// "." and ".." would name the folder itself or its parent.
QString keepInsideFolder(const QString& name)
{
    // Only the exact names are replaced, so "..txt" or ".hidden" pass unchanged, while "." with an
    // empty extension becomes "_".
    return name == QLatin1String(".") || name == QLatin1String("..") ? QStringLiteral("_") : name;
}

QString joined(const QString& directory, const QString& name)
{
    // QDir::absoluteFilePath returns an absolute name unchanged and resolves a relative directory
    // against the current working directory.
    return QDir(directory).absoluteFilePath(name);
}

bool existsOrLink(const QString& path)
{
    const QFileInfo info(path);
    // QFileInfo::exists follows links, so a link whose target is gone reports false; isSymLink
    // still counts it as an occupied name.
    return info.exists() || info.isSymLink();
}

QDir::Filters entryFilters(bool recursive)
{
    // Hidden and System keep dot-files and special entries such as dangling links in the listing;
    // NoDotAndDotDot stops recursion into the folder itself or its parent. Folders are listed only
    // when recursive.
    QDir::Filters filters = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    if (recursive)
        filters |= QDir::Dirs;
    return filters;
}

// A link that pointed inside its own folder points there again from the copy.
QString copiedLinkTarget(const QString& linkPath)
{
    char buffer[PATH_MAX];
    // readlink does not add a terminator, so only the returned length is decoded; on failure the
    // target comes from QFileInfo instead.
    const ssize_t length = ::readlink(QFile::encodeName(linkPath).constData(), buffer, sizeof buffer);
    const QString text = length > 0 ? QFile::decodeName(QByteArray(buffer, int(length)))
                                    : QFileInfo(linkPath).symLinkTarget();
    if (QDir::isRelativePath(text))
        return text;
    const QString folder = QFileInfo(linkPath).absolutePath() + QLatin1Char('/');
    const QString clean = QDir::cleanPath(text);
    // Example: link /a/b/l pointing to /a/b/x/y gets "x/y", while a target of /a/c stays absolute.
    return clean.startsWith(folder) ? clean.mid(folder.size()) : text;
}

// A link is recreated as a link, never followed, even when it points to a folder, because
// isSymLink is checked before anything is copied.
bool copyEntry(const QString& source, const QString& target, bool overwrite, bool recursive)
{
    const QFileInfo info(source);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (info.isFile() || info.isSymLink()) {
        // The owner write bit is added before removal, and the second existence check catches a
        // removal that reported success but left the entry. Without overwrite, QFile::copy and
        // QFile::link refuse an existing target.
        if (overwrite && existsOrLink(target)) {
            QFile existing(target);
            if (!(existing.permissions() & QFileDevice::WriteOwner))
                existing.setPermissions(existing.permissions() | QFileDevice::WriteOwner);
            if (!existing.remove())
                return false;
            if (existsOrLink(target))
                return false;
        }
        if (info.isSymLink())
            return QFile::link(copiedLinkTarget(source), target);
        return QFile::copy(source, target);
    }
    // mkpath also succeeds on an existing folder, so copying into one merges the contents.
    if (!QDir().mkpath(target))
        return false;
    const QStringList entries = QDir(source).entryList(entryFilters(recursive), QDir::Unsorted);
    for (const QString& entry : entries) {
        // The first failure stops the walk and leaves the partial copy in place.
        if (!copyEntry(source + QLatin1Char('/') + entry, target + QLatin1Char('/') + entry, overwrite, recursive))
            return false;
    }
    // Last, so that a read-only folder could still be filled.
    return QFile::setPermissions(target, info.permissions());
}

} // namespace

// completeBaseName drops only the last suffix and ext must carry its own dot: "/d/a.tar.gz" with
// ".zip" gives "/d/a.tar.zip".
QString FileSystem::changeFilePathExt(const QString& filepath, const QString& ext)
{
    const QFileInfo info(filepath);
    return info.path() + QLatin1Char('/') + info.completeBaseName() + ext;
}

QString FileSystem::generateFileName(const QString& ext)
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces) + ext;
}

QString FileSystem::generateFilePath(const QString& directory, const QString& filename, const QString& ext)
{
    // No existence check here; an existing file's path is returned as it is.
    return joined(directory, keepInsideFolder(filterInvalidSymbols(filename) + ext));
}

QString FileSystem::generateUniqueFilePath(const QString& directory, const QString& filename, const QString& ext,
                                           const QStringList& excludePaths)
{
    // An empty name gets a random one, which makes the first candidate almost certainly free.
    const QString base = filename.isEmpty() ? generateFileName() : filterInvalidSymbols(filename);
    const auto free = [&](const QString& path) { return !existsOrLink(path) && !excludePaths.contains(path); };
    const QString first = joined(directory, keepInsideFolder(base + ext));
    if (free(first))
        return first;
    // Candidates run "a.txt", "a (2).txt" … "a (9999).txt", then an empty string. excludePaths is
    // compared as exact strings with the absolute joined paths.
    for (int n = 2; n <= 9999; ++n) {
        const QString candidate = joined(directory, base + QStringLiteral(" (%1)").arg(n) + ext);
        if (free(candidate))
            return candidate;
    }
    return QString();
}

QString FileSystem::generatePartFilePath(const QString& path)
{
    const QFileInfo info(path);
    // Example: "/d/movie.mp4" gives "/d/movie.<uuid>.part" in the same folder.
    const QString name = filterInvalidSymbols(info.completeBaseName()) + QLatin1Char('.') + generateFileName()
                         + QStringLiteral(".part");
    return joined(info.absolutePath(), name);
}

// Colons and question marks are dropped outright, joining their neighbours; each run of other
// separators becomes one space, then ends are trimmed. "a:b?c" gives "abc", "a/\\b" gives "a b",
// "/x/" gives "x". The second argument is not read.
QString FileSystem::filterInvalidSymbols(QString name, bool /*directory*/)
{
    name.remove(QLatin1Char(':'));
    name.remove(QLatin1Char('?'));
    QString result;
    result.reserve(name.size());
    bool inRun = false;
    for (const QChar c : qAsConst(name)) {
        if (separatesWords(c)) {
            if (!inRun)
                result.append(QLatin1Char(' '));
            inRun = true;
        } else {
            result.append(c);
            inRun = false;
        }
    }
    return result.trimmed();
}

QString FileSystem::validatePath(const QString& basename, bool /*isFile*/)
{
    return basename;
}

QString FileSystem::validateDirBaseName(const QString& basename)
{
    return filterInvalidSymbols(basename);
}

// extraSymbols + 1 characters are cut and one '~' is added, so the net length shrinks by
// extraSymbols: "abcdef" with 2 keeps 3 and gives "abc~". Too short a name comes back unchanged.
QString FileSystem::cropBaseName(const QString& baseName, int extraSymbols)
{
    if (extraSymbols <= 0)
        return baseName;
    const int keep = baseName.size() - (extraSymbols + 1);
    return keep > 0 ? baseName.left(keep) + QLatin1Char('~') : baseName;
}

// No length limit applies: nothing counts as extra and every limit is INT_MAX.
int FileSystem::countExtraSymbols(const QString&, const QStringList&) { return 0; }
bool FileSystem::isLengthLimitExists() { return false; }
int FileSystem::maxPathLength() { return INT_MAX; }
int FileSystem::maxSelectablePathLength() { return INT_MAX; }
int FileSystem::recommendedMaxPathLength() { return INT_MAX; }

// Only the writable branch appends the application name; the read-only branch takes the first
// standard location as it is, or an empty string when there is none.
QString FileSystem::location(QStandardPaths::StandardLocation location, bool isWritable, bool makeDirectory)
{
    QString folder;
    if (isWritable) {
        folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty())
            folder = joined(folder, QCoreApplication::applicationName());
    } else {
        folder = QStandardPaths::standardLocations(location).value(0);
    }
    if (makeDirectory && !QDir().mkpath(folder))
        return QString();
    return folder;
}

// QDir::cd leaves the folder unchanged when the target is missing, so a missing Resources or
// subDirectory yields the previous folder.
QString FileSystem::location(Location location, const QString& subDirectory)
{
    if (location != ResourcesLocation)
        return QString();
    QDir folder(QCoreApplication::applicationDirPath());
    folder.cd(QStringLiteral("../Resources"));
    if (!subDirectory.isEmpty())
        folder.cd(subDirectory);
    return folder.absolutePath();
}

bool FileSystem::copy(const QString& source, const QString& target, bool overwrite, bool recursive)
{
    return copyEntry(source, target, overwrite, recursive);
}

// Files and links are removed themselves, never followed. Non-recursive removal lists only files,
// so rmdir then fails while subfolders remain; contentOnly reports success after emptying and
// keeps the folder.
bool FileSystem::remove(const QString& path, bool contentOnly, bool recursive)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return false;
    if (!info.isDir() || info.isSymLink())
        return QFile::remove(path);
    QDir folder(path);
    if (recursive && !contentOnly)
        return folder.removeRecursively();
    const QStringList entries = folder.entryList(entryFilters(recursive), QDir::Unsorted);
    for (const QString& entry : entries) {
        if (!remove(path + QLatin1Char('/') + entry, false, recursive))
            return false;
    }
    return contentOnly || QDir().rmdir(path);
}

// Folders are opened; files are revealed in their folder. A missing path, including a dangling
// link, is ignored.
void FileSystem::show(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return;
    if (info.isDir())
        Linux::DesktopServices::current().openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
    else
        Linux::DesktopServices::current().reveal(info.absoluteFilePath());
}

void FileSystem::open(const QString& path)
{
    if (QFileInfo::exists(path))
        Linux::DesktopServices::current().openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool FileSystem::run(const QStringList& command, bool administrator, bool wait)
{
    return Shell::runCommand(command, administrator ? Shell::Admin : Shell::User, wait);
}

} // namespace Base
