#pragma once
// SoftwareUpdate::ManagerController: would show the update dialogs and run
// the periodic checks; with no update to find, this build shows nothing and
// schedules no check.
#include <QObject>
#include <QSharedPointer>
#include <QString>

namespace SoftwareUpdate {

class Manager;

class ManagerController : public QObject {
    Q_OBJECT
public:
    ManagerController(const QSharedPointer<Manager>& manager, const QString& siteUrl, const QString& supportMail,
                      QObject* parent = nullptr);

private:
    const QSharedPointer<Manager> manager_;
    const QString siteUrl_;
    const QString supportMail_;
};

} // namespace SoftwareUpdate
