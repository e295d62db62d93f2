#pragma once
// Notification::Notification: one notification of the notification centre,
// held by QSharedPointer. The views call close (popup stack) or remove (full
// list), which only announce the closing through aboutToClose; the views then
// emit closeTriggered or removeRequested for the centre to act on.
#include "Notification/Action.h"
#include "Notification/NotificationType.h"

#include "Gui/SystemNotification.h"

#include <QDateTime>
#include <QEnableSharedFromThis>
#include <QObject>
#include <QString>

#include <memory>

namespace Notification {

struct Params {
    NotificationType::Type type = NotificationType::Information;
    QString title;
    QString description;   // rich text
    bool pin = false;      // stays until the user closes it
    QString metaInfo;      // "irrelevant": shown in the full list only
    QString databaseId;    // the storage's id text; empty while not stored
    qint64 timestamp = QDateTime::currentSecsSinceEpoch();
    std::unique_ptr<Action> firstAction;
    std::unique_ptr<Action> secondAction;
};

class Notification : public QObject, public QEnableSharedFromThis<Notification> {
    Q_OBJECT
    Q_PROPERTY(uchar type READ type CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(Action* firstAction READ firstAction CONSTANT)
    Q_PROPERTY(Action* secondAction READ secondAction CONSTANT)
    Q_PROPERTY(QDateTime time READ time CONSTANT)
    Q_PROPERTY(qlonglong timestamp READ timestamp CONSTANT)
    Q_PROPERTY(bool pin READ isPinned CONSTANT)
public:
    explicit Notification(Params&& params);
    ~Notification() override;

    uchar type() const { return static_cast<uchar>(params_.type); }
    const QString& title() const { return params_.title; }
    const QString& description() const { return params_.description; }
    Action* firstAction() const { return params_.firstAction.get(); }
    Action* secondAction() const { return params_.secondAction.get(); }
    QDateTime time() const { return QDateTime::fromSecsSinceEpoch(params_.timestamp); }
    qlonglong timestamp() const { return params_.timestamp; }
    void setTimestamp(quint32 timestamp);
    bool isPinned() const { return params_.pin; }

    // "irrelevant" once closed from the popup stack: it stays in the full list only.
    const QString& metaInfo() const { return params_.metaInfo; }
    void setMetaInfo(const QString& metaInfo);
    const QString& databaseId() const { return params_.databaseId; }
    void setDatabaseId(const QString& databaseId);

    // The form handed to the desktop's notification service: the one set,
    // else title and description only.
    Gui::SystemNotification systemNotification() const;
    void setSystemNotification(const Gui::SystemNotification& notification);

    // Whether it emitted aboutToClose already (any reason).
    bool hasAnnouncedClosing() const { return announcedClosing_; }

    Q_INVOKABLE void close();
    Q_INVOKABLE void remove();

public slots:
    void forceClose();

signals:
    // 1 for the first action, 0 for the second.
    void actionTriggered(int index);
    // "CloseClicked", "RemoveClicked", "ActionTriggered", "TimerEnd" or "ForceClosed".
    void aboutToClose(const QString& reason);
    void closeTriggered();
    void removeRequested();

private slots:
    void actionHasTriggered();

private:
    Params params_;
    std::unique_ptr<Gui::SystemNotification> systemNotification_;
    bool announcedClosing_ = false;
};

} // namespace Notification
