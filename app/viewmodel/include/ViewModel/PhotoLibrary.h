#pragma once
// ViewModel::PhotoLibrary: the photo library screen's view model. It holds
// the application's photo library store for the whole run, restores the
// sources stored by earlier runs as photo stacks, turns a typed name into the
// current stack (a known one, refreshed, or a new one that starts fetching)
// and relays the request to add the selected photos to the storyboard.
// QML: the uncreatable "PhotoLibraryViewModel" of "orvane.application".
//
// Quitting never waits on the network for long: every stack's job is
// cancelled, all of them together are waited for at most kQuitWait, then the
// store shuts down.
#include "ViewModel/PhotoStack.h"
#include "ViewModel/PhotoStore.h"

#include <QObject>
#include <QSharedPointer>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <memory>

class QQuickImageProvider;

namespace orvane {
class Log;
}

namespace Zelvo {
class LinksConfiguration;
}

namespace ViewModel {

class PhotoLibrary : public QObject {
    Q_OBJECT
    Q_PROPERTY(QQuickImageProvider* photoProvider READ photoProvider CONSTANT)
    Q_PROPERTY(PhotoStack* photoStack READ photoStack NOTIFY photoStackChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
public:
    enum State { InitState = 0, DoneState = 1 };
    Q_ENUM(State)

    static constexpr std::chrono::seconds kQuitWait{5};

    // The store in the application's writable local data folder, reaching
    // the service as the links configuration says.
    PhotoLibrary(const boost::shared_ptr<orvane::Log>& log, const QSharedPointer<Base::Qml::ImageProvider>& provider);
    PhotoLibrary(const boost::shared_ptr<PhotoStore>& store, const QSharedPointer<Base::Qml::ImageProvider>& provider);
    ~PhotoLibrary() override;

    // [PhotoService] webHost, domain (the api host is "i." + domain) and
    // proxy ("[http://]host:port"); an empty key keeps the built-in hosts
    // and a direct connection.
    static PhotoStore::Context::Connection connection(const Zelvo::LinksConfiguration& links);

    QQuickImageProvider* photoProvider() const;
    PhotoStack* photoStack() const { return current_.data(); }
    State state() const { return state_; }
    // Newest first.
    const QList<QSharedPointer<PhotoStack>>& stacks() const { return stacks_; }

    Q_INVOKABLE void addInstagram(const QString& username);
    Q_INVOKABLE void addSelected();
    Q_INVOKABLE void reset();

    // The store's load (on this object's thread).
    void stackLoaded(const PhotoStack::Handle& handle);
    void folderLoaded(PhotoStore::Context::ErrorCode code);

signals:
    void photoStackChanged();
    void stateChanged();
    void addSelectionRequested();

private:
    QSharedPointer<PhotoStack> find(const QString& name) const;

    boost::shared_ptr<PhotoStore> store_;
    QSharedPointer<Base::Qml::ImageProvider> provider_;
    QList<QSharedPointer<PhotoStack>> stacks_;
    QSharedPointer<PhotoStack> current_;
    State state_ = InitState;
};

} // namespace ViewModel
