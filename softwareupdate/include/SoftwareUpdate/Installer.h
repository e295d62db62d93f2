#pragma once
// SoftwareUpdate::Installer: the installer run of a downloaded update. This
// build downloads none, so `install` only logs that and asks the process to
// quit.
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace SoftwareUpdate {

class Parameters;

class Installer : public QObject {
    Q_OBJECT
public:
    enum Error { CancelError = 0, RemoveDirectoryError = 1, CopyDirectoryError = 2, ShellError = 3 };
    Q_ENUM(Error)

    Installer(const QSharedPointer<Parameters>& parameters, const QString& installerGuid, QObject* parent = nullptr);

public slots:
    void install();

signals:
    void started();
    void completed();
    void failed(SoftwareUpdate::Installer::Error error);
    void quitRequested();

private:
    const QSharedPointer<Parameters> parameters_;
    const QString installerGuid_;
};

} // namespace SoftwareUpdate
