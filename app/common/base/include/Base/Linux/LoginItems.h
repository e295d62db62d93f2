#pragma once
// Base::Linux::LoginItems: the desktop's list of programs started at login.
// The real one keeps an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<application name>.desktop, that runs this
// executable; tests install a stand-in (Backend::setCurrent).
#include "Base/Linux/Backend.h"

#include <QString>

namespace Base::Linux {

class LoginItems : public Backend<LoginItems> {
public:
    virtual ~LoginItems() = default;
    virtual bool isAvailable() = 0;
    virtual bool isEnabled() = 0;
    virtual void setEnabled(bool enabled) = 0;

    // The entry of the running application.
    static std::unique_ptr<LoginItems> makeDefault();
};

class XdgAutostart : public LoginItems {
public:
    // `autostartFolder` e.g. ~/.config/autostart, `entryName` the file's
    // base name, `executable` the program the entry starts.
    XdgAutostart(QString autostartFolder, QString entryName, QString displayName, QString executable);

    bool isAvailable() override;
    // The entry exists, is not hidden and starts this executable.
    bool isEnabled() override;
    // Writes the entry (replacing it atomically) or removes it.
    void setEnabled(bool enabled) override;

    QString entryPath() const;
    // The entry's text: [Desktop Entry] with Type, Name, Exec (the
    // executable quoted as the desktop-entry rules ask) and the switch on.
    QString entryText() const;

private:
    struct EntryState {
        bool ours = false;          // Exec starts this executable
        bool switchedOff = false;   // Hidden=true or X-GNOME-Autostart-enabled=false
    };
    EntryState readEntry() const;

    QString folder_, entryName_, displayName_, executable_;
};

// The Exec value that runs `program` without arguments: double-quoted, with
// the characters the desktop-entry rules reserve escaped ("/a b/x" ->
// "\"/a b/x\""); empty when the path has a control character.
QString desktopExecValue(const QString& program);

} // namespace Base::Linux
