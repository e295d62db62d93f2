// AppUtils::Qml::MainViewModel.
#include "AppUtils/Qml/MainViewModel.h"

#include "Feedback/Message.h"
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"
#include "Mvvm/Qml/Dialog.h"
#include "SoftwareUpdate/Manager.h"

#include <QCoreApplication>

namespace AppUtils::Qml {

MainViewModel::MainViewModel(const QSharedPointer<SoftwareUpdate::Manager>& updateManager,
                             std::unique_ptr<Feedback::MessageCenter> messageCenter,
                             std::unique_ptr<Feedback::NewsCenter> newsCenter, const QString& stage, QObject* parent)
    : QObject(parent),
      updateManager_(updateManager),
      messageCenter_(std::move(messageCenter)),
      newsCenter_(std::move(newsCenter))
{
    // Each connection is made only for a collaborator that was passed in. The updater's quit
    // request ends the event loop.
    about_.setStage(stage);
    if (messageCenter_)
        connect(messageCenter_.get(), &Feedback::MessageCenter::messageReceived, this,
                &MainViewModel::onMessageReceived);
    if (updateManager_) {
        connect(updateManager_.data(), &SoftwareUpdate::Manager::stateChanged, this,
                &MainViewModel::checkUpdatesAvailableChanged);
        connect(updateManager_.data(), &SoftwareUpdate::Manager::quitRequested, this, &QCoreApplication::quit);
    }
}

// Members go in reverse: the about texts, the news centre, the message
// centre, then the updater reference.
MainViewModel::~MainViewModel() = default;

// True only in NoUpdateState or UpdateAvailableState. Any other state, or a missing manager, reads
// false.
bool MainViewModel::checkUpdatesAvailable() const
{
    if (!updateManager_)
        return false;
    const auto state = updateManager_->state();
    return state == SoftwareUpdate::Manager::NoUpdateState || state == SoftwareUpdate::Manager::UpdateAvailableState;
}

void MainViewModel::checkUpdates()
{
    if (updateManager_)
        updateManager_->check(false);
}

// The alert hook runs first, then the main window is raised, then QML is told through
// alertTriggered.
void MainViewModel::receiveAlert(const QString& message)
{
    processAlert(message);
    Mvvm::Qml::Dialog::showMainWindow();
    emit alertTriggered();
}

// Both hooks are empty here. An alert only raises the window and emits the signal, and a received
// message is dropped.
void MainViewModel::processAlert(const QString&) {}

void MainViewModel::onMessageReceived(const Feedback::Message&) {}

} // namespace AppUtils::Qml
