#pragma once
// ViewModel::PhotoStack: one source of the photo library (a user's posts, a
// hashtag, a place). It runs the store's jobs for the source (the import of a
// typed name, a refresh, the stored photos at start-up), follows them through
// its state, explains a failure as an error, and lists the source's photos
// (ViewModel::Photo) with a selection. QML: the uncreatable
// "PhotoStackViewModel" of "orvane.application".
//
// The store's callbacks reach it only as queued calls on its thread
// (Base::Dispatch) and are dropped once it is gone.
#include "ViewModel/PhotoStore.h"

#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "Base/NotifySelectionModel.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <boost/shared_ptr.hpp>

#include <chrono>
#include <memory>

namespace Base::Qml {
class ImageProvider;
}

namespace ViewModel {

class PhotoStack : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title NOTIFY stackInitializedChanged)
    Q_PROPERTY(QString profilePic READ profilePic NOTIFY profilePicChanged)
    Q_PROPERTY(int photosCount READ photosCount NOTIFY postsCountChanged)
    Q_PROPERTY(bool stackInitialized READ isStackInitialized NOTIFY stackInitializedChanged)
    Q_PROPERTY(Base::NotifyListModel* photos READ photos CONSTANT)
    Q_PROPERTY(Base::NotifySelectionModel* photosSelection READ photosSelection CONSTANT)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(Error error READ error NOTIFY errorChanged)
    Q_PROPERTY(QDateTime lastUpdateTime READ lastUpdateTime NOTIFY lastUpdateTimeChanged)
public:
    enum State { InitState = 0, LoadState = 1, DoneState = 2, ErrorState = 3 };
    Q_ENUM(State)
    enum Error {
        NoError = 0,
        ParseError = 1,
        EmptyError = 2,
        PrivateUserError = 3,
        InvalidUserError = 4,
        NotEnoughFreeDiskSpace = 5,
        NetworkError = 6,
    };
    Q_ENUM(Error)

    using Handle = boost::shared_ptr<PhotoStore::Context::UserHandle>;
    using Source = boost::shared_ptr<orvane::instagram2::Subscription>;
    using ErrorCode = PhotoStore::Context::ErrorCode;

    // A typed name: the import starts at once (LoadState).
    PhotoStack(const QString& query, const boost::shared_ptr<PhotoStore>& store,
               const QSharedPointer<Base::Qml::ImageProvider>& provider);
    // A stored source: nothing starts (InitState) until load().
    PhotoStack(const Handle& handle, const boost::shared_ptr<PhotoStore>& store,
               const QSharedPointer<Base::Qml::ImageProvider>& provider);
    // Cancels a job that still runs; the library has waited for it already.
    ~PhotoStack() override;

    // The source's name, or the typed name while the source is not known.
    QString title() const;
    // The profile picture's file as a local file URL, "" without one.
    QString profilePic() const;
    // The source's stored photos (no videos, no profile picture).
    int photosCount() const;
    bool isStackInitialized() const { return bool(source_); }
    Base::NotifyListModel* photos() const { return photosModel_.get(); }
    Base::NotifySelectionModel* photosSelection() const { return selection_.get(); }
    State state() const { return state_; }
    Error error() const { return error_; }
    // Invalid without a source or when it was never updated.
    QDateTime lastUpdateTime() const;
    QString query() const { return query_; }
    Base::NotifyList* photoList() const { return photoList_.get(); }

    // A refresh from where the stored source's runs stopped, in DoneState
    // and ErrorState; a failed typed name whose source never became known is
    // imported again.
    Q_INVOKABLE void update();
    // Cancels the running job and goes to DoneState at once: only in LoadState.
    Q_INVOKABLE void stop();
    Q_INVOKABLE void remove();

    // Shows the stored photos of a stored source; a stack made from a typed
    // name is left alone.
    void load();
    // The selected photos in grid order.
    QList<QSharedPointer<QObject>> selectedPhotos() const;

    // Quitting: the running job is told to end; waitForJob waits for it until
    // `deadline` and says whether it ended.
    void cancelJob();
    bool waitForJob(std::chrono::steady_clock::time_point deadline) const;

    // The store's callbacks (on this object's thread).
    void loadStarted(const Source& source);
    void photoLoaded(const boost::shared_ptr<orvane::instagram2::Photo>& photo);
    void loadFinished(ErrorCode code);
    void databaseLoadStackFinish(ErrorCode code);

    static Error errorOf(ErrorCode code);

signals:
    void stackInitializedChanged();
    void postsCountChanged();
    void profilePicChanged();
    void stateChanged();
    void errorChanged();
    void lastUpdateTimeChanged();
    void removeTriggered();
    void downloadCompleted();

private:
    PhotoStack(const QString& query, const Handle& handle, const boost::shared_ptr<PhotoStore>& store,
               const QSharedPointer<Base::Qml::ImageProvider>& provider, State state);
    PhotoStore::Context::LoadUserCallback jobCallbacks();
    void startImport();
    void startUpdate();
    void setState(State state);
    void setError(Error error);
    void emitPhotoCounts();

    Source source_;
    boost::shared_ptr<PhotoStore> store_;
    Handle handle_;
    PhotoStore::JobController controller_;
    QSharedPointer<Base::Qml::ImageProvider> provider_;
    std::unique_ptr<Base::NotifyList> photoList_;
    std::unique_ptr<Base::NotifyListModel> photosModel_;
    std::unique_ptr<Base::NotifySelectionModel> selection_;
    State state_;
    Error error_ = NoError;
    QString query_;
    int frontCount_ = 0;
};

} // namespace ViewModel
