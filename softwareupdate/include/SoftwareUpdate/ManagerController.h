#pragma once
// SoftwareUpdate::ManagerController: the windows of the update manager in a
// normal run (progress dialog, offer, up-to-date and failure boxes), the
// user's choices forwarded to it, and its silent checks: 10 s after
// creation and every 3 hours.
#include "SoftwareUpdate/Manager.h"
#include "SoftwareUpdate/Patch.h"

#include <QObject>
#include <QScopedPointer>
#include <QSharedPointer>
#include <QString>
#include <QTimer>

namespace SoftwareUpdate {

class DownloadView;
class UpdateView;

class ManagerController : public QObject {
    Q_OBJECT
public:
    ManagerController(const QSharedPointer<Manager>& manager, const QString& siteUrl, const QString& supportMail,
                      QObject* parent = nullptr);
    ~ManagerController() override;

protected slots:
    void managerStateChanged();
    void managerCheckStarted();
    void managerUpdateNotAvailable();
    void managerUpdateAvailable(const SoftwareUpdate::Patch& patch);
    void managerUpdateFailed(SoftwareUpdate::Manager::Error error, const QString& description);
    void managerDownloadProgress(qlonglong received, qlonglong total);
    void managerDownloadCompleted();
    void managerExtractProgress(int completeness);
    void managerExtractCompleted();
    void viewSkipSelected();
    void viewLaterSelected();
    void viewDownloadSelected(bool manual, const QString& manualUrl);
    void viewInstallSelected();
    void viewCancelSelected();
    void timerTimeout();

private:
    // A new progress dialog in place of the old one, Cancel connected.
    void newProgressDialog();
    void closeUpdateDialog();

    const QSharedPointer<Manager> manager_;
    const QString siteUrl_;
    const QString supportMail_;
    QScopedPointer<UpdateView> updateView_;
    QScopedPointer<DownloadView> progressView_;
    // A child, so that tests find it.
    QTimer* const timer_;
    QList<QMetaObject::Connection> connections_;
};

} // namespace SoftwareUpdate
