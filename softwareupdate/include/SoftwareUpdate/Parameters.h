#pragma once
// SoftwareUpdate::Parameters: the installer-run options of the command line:
// "suinstall" (this process installs a downloaded update over the given
// folder), "sunolaunch" (do not start it afterwards), "suupdated" (first
// start after an update). Other options are ignored.
#include <QCommandLineParser>
#include <QObject>
#include <QStringList>

namespace SoftwareUpdate {

class Parameters : public QObject {
    Q_OBJECT
public:
    explicit Parameters(const QStringList& arguments);

    bool isInstall() const;
    bool isNoLaunch() const;
    bool isUpdated() const;
    // The value of "suinstall"; a null string without the option.
    QString installPath() const;

    static QString installParameter();
    static QString nolaunchParameter();
    static QString updatedParameter();

private:
    QCommandLineParser parser_;
};

} // namespace SoftwareUpdate
