#pragma once
// Base::FileSystem: file-name cleaning, collision-free and ".part" paths, the
// application's standard folders, recursive copy and removal, showing or
// opening files with the desktop, and running a program. All operations are
// static; the object is the QML singleton "FileSystem".
#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace Base {

class FileSystem : public QObject {
    Q_OBJECT
public:
    enum Location : int { ResourcesLocation = 0 };
    Q_ENUM(Location)

    using QObject::QObject;

    // "/p/a.tar.gz" with ".zip" -> "/p/a.tar.zip"; without ext -> "/p/a.tar".
    Q_INVOKABLE static QString changeFilePathExt(const QString& filepath, const QString& ext = QString());
    // A random UUID (lower-case, no braces) followed by ext.
    Q_INVOKABLE static QString generateFileName(const QString& ext = QString());
    Q_INVOKABLE static QString generateFilePath(const QString& directory, const QString& filename,
                                                const QString& ext = QString());
    // directory/filename+ext, else "filename (2)"+ext … "(9999)"; "" when all
    // are taken. The name always stays directly inside `directory`.
    Q_INVOKABLE static QString generateUniqueFilePath(const QString& directory,
                                                      const QString& filename = QString(),
                                                      const QString& ext = QString(),
                                                      const QStringList& excludePaths = QStringList());
    // a/b.jpg -> a/b.<uuid>.part
    Q_INVOKABLE static QString generatePartFilePath(const QString& path);
    // Drops ":" and "?", turns each run of * / | " < > \ and control
    // characters into one space, trims.
    Q_INVOKABLE static QString filterInvalidSymbols(QString name, bool directory = false);
    Q_INVOKABLE static QString validatePath(const QString& basename, bool isFile = true);
    Q_INVOKABLE static QString validateDirBaseName(const QString& basename);
    Q_INVOKABLE static QString cropBaseName(const QString& baseName, int extraSymbols);
    Q_INVOKABLE static int countExtraSymbols(const QString& path, const QStringList& fileNames);
    Q_INVOKABLE static bool isLengthLimitExists();
    Q_INVOKABLE static int maxPathLength();
    Q_INVOKABLE static int maxSelectablePathLength();
    Q_INVOKABLE static int recommendedMaxPathLength();

    // Writable: the platform's writable folder plus the application name;
    // otherwise the first standard folder as it is. "" when the folder was
    // asked to be made and could not be.
    Q_INVOKABLE static QString location(QStandardPaths::StandardLocation location, bool isWritable = false,
                                        bool makeDirectory = false);
    // ResourcesLocation: <application folder>/../Resources[/subDirectory].
    Q_INVOKABLE static QString location(Base::FileSystem::Location location,
                                        const QString& subDirectory = QString());

    Q_INVOKABLE static bool copy(const QString& source, const QString& target, bool overwrite = false,
                                 bool recursive = true);
    Q_INVOKABLE static bool remove(const QString& path, bool contentOnly = false, bool recursive = true);
    // A file is shown selected in the file manager, a folder is opened.
    Q_INVOKABLE static void show(const QString& path);
    // Opens the file or folder with its default application.
    Q_INVOKABLE static void open(const QString& path);
    // Runs command[0] with the rest as its arguments, never through a shell;
    // `administrator` asks for administrator rights (pkexec unless root).
    // With `wait`: true when it exited with 0; without: true when it started.
    // Not for QML: a view never starts programs.
    static bool run(const QStringList& command, bool administrator, bool wait);
};

} // namespace Base
