#pragma once
// Base::Shell: runs programs with the process's own rights or with
// administrator rights, waiting for their end or in the background. Every
// run is an argument vector handed to the program as it is; no text ever
// goes through a shell unless the caller runs a script on purpose.
#include <QString>
#include <QStringList>

namespace Base {

class Shell {
public:
    // Only Admin asks for administrator rights (through pkexec when the
    // process is not root); User and Current run with the process's rights.
    enum Privileges { User = 0, Admin = 1, Current = 2 };

    Shell() = delete;

    // The updater installs by itself: asking for rights is always possible.
    static bool isAdmin();
    // command[0] is the program, the rest its arguments. With `wait`: true
    // when it exited with 0; without: true when it started.
    static bool runCommand(const QStringList& command, Privileges privileges, bool wait);
    // The script run by /bin/sh -c.
    static bool runScript(const QString& script, Privileges privileges, bool wait);
    // The application with its arguments, its output discarded.
    static bool runApplication(const QString& application, const QStringList& arguments, Privileges privileges,
                               bool wait);
};

} // namespace Base
