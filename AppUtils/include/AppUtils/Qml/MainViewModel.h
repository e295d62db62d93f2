#pragma once
// AppUtils::Qml::MainViewModel: base of a product's main-window view model.
// Owns the message and news centres, keeps the updater, offers the update
// check and the About facts, quits when the updater asks, and turns an alert
// (a second launch's arguments) into a raised main window plus
// alertTriggered, which the view answers with an attention request.
#include "Feedback/Message.h"
#include "Feedback/NewsCenter.h"
#include "Gui/About.h"

#include <QObject>
#include <QSharedPointer>

#include <memory>

namespace Feedback {
class MessageCenter;
}
namespace SoftwareUpdate {
class Manager;
}

namespace AppUtils::Qml {

class MainViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Gui::About about READ about CONSTANT)
    Q_PROPERTY(bool checkUpdatesAvailable READ checkUpdatesAvailable NOTIFY checkUpdatesAvailableChanged)
    Q_PROPERTY(Feedback::NewsCenter* newsCenter READ newsCenter CONSTANT)
public:
    MainViewModel(const QSharedPointer<SoftwareUpdate::Manager>& updateManager,
                  std::unique_ptr<Feedback::MessageCenter> messageCenter,
                  std::unique_ptr<Feedback::NewsCenter> newsCenter, const QString& stage, QObject* parent = nullptr);
    ~MainViewModel() override;

    Gui::About about() const { return about_; }
    // True while the updater is idle (no update, or one found and offered).
    bool checkUpdatesAvailable() const;
    Feedback::NewsCenter* newsCenter() const { return newsCenter_.get(); }

    // Checks with the updater's own dialogs.
    Q_INVOKABLE void checkUpdates();

signals:
    void checkUpdatesAvailableChanged();
    void alertTriggered();

public slots:
    void receiveAlert(const QString& message);

protected slots:
    virtual void processAlert(const QString& message);
    virtual void onMessageReceived(const Feedback::Message& message);

protected:
    const QSharedPointer<SoftwareUpdate::Manager>& updateManager() const { return updateManager_; }
    Feedback::MessageCenter* messageCenter() const { return messageCenter_.get(); }
    Gui::About& aboutRecord() { return about_; }

private:
    QSharedPointer<SoftwareUpdate::Manager> updateManager_;
    std::unique_ptr<Feedback::MessageCenter> messageCenter_;
    std::unique_ptr<Feedback::NewsCenter> newsCenter_;
    Gui::About about_;
};

} // namespace AppUtils::Qml
