/*
 * Holds one account's photos for QML: a list model of Photo objects with a selection model over
 * it, the source once known, and a state of Init, Load, Done or Error. A stack typed by name
 * starts a parse at once in Load. A stack from a stored handle starts in Init, fills its list from
 * the database, and a store finish reaching it in Init starts an update. Store callbacks are
 * dispatched to this object's thread. Photos arriving during Load go to the front in arrival
 * order; others are appended. Cancelled and empty results count as success.
 */
#include "ViewModel/PhotoStack.h"

#include "ViewModel/Photo.h"

#include "Base/Dispatch.h"
#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "Base/NotifySelectionModel.h"
#include "Base/Transform.h"

#include "orvane/controller.h"
#include "orvane/instagram2/photo.h"
#include "orvane/instagram2/subscription.h"

#include <QUrl>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace ViewModel {

namespace {

using Context = PhotoStore::Context;

bool isSuccess(Context::ErrorCode code)
{
    return code == Context::Success || code == Context::Cancelled || code == Context::EmptyResult;
}

// Photos only: the screen adds pictures to a slideshow.
orvane::instagram2::SubscriptionFilter photosOnly()
{
    orvane::instagram2::SubscriptionFilter filter;
    filter.fromDateTime = -1;
    filter.toDateTime = -1;
    filter.downloadPhotos = true;
    filter.downloadVideos = false;
    filter.downloadStories = false;
    filter.downloadHighlights = false;
    filter.downloadTaggedPosts = false;
    return filter;
}

} // namespace

PhotoStack::PhotoStack(const QString& query, const Handle& handle, const boost::shared_ptr<PhotoStore>& store,
                       const QSharedPointer<Base::Qml::ImageProvider>& provider, State state)
    : store_(store)
    , handle_(handle)
    , provider_(provider)
    , photoList_(std::make_unique<Base::NotifyList>())
    , photosModel_(std::make_unique<Base::NotifyListModel>(photoList_.get(), QStringList()))
    , selection_(std::make_unique<Base::NotifySelectionModel>(photosModel_.get()))
    , state_(state)
    , query_(query)
{
}

PhotoStack::PhotoStack(const QString& query, const boost::shared_ptr<PhotoStore>& store,
                       const QSharedPointer<Base::Qml::ImageProvider>& provider)
    : PhotoStack(query, Handle(), store, provider, LoadState)
{
    // The delegated constructor already set LoadState, so no state change is emitted here.
    startImport();
}

PhotoStack::PhotoStack(const Handle& handle, const boost::shared_ptr<PhotoStore>& store,
                       const QSharedPointer<Base::Qml::ImageProvider>& provider)
    : PhotoStack(QString(), handle, store, provider, InitState)
{
    // The handle must not be null here; its subscription becomes the known source at once.
    source_ = handle_->subsription();
}

PhotoStack::~PhotoStack()
{
    cancelJob();
}

QString PhotoStack::title() const
{
    // Until the source is known, the typed name serves as the title.
    return source_ ? QString::fromStdString(source_->displayName()) : query_;
}

QString PhotoStack::profilePic() const
{
    if (!source_)
        return QString();
    const auto picture = source_->profilePic();
    return picture ? QUrl::fromLocalFile(QString::fromStdWString(picture->fileName())).toString() : QString();
}

int PhotoStack::photosCount() const
{
    // Counts are clamped to INT_MAX for QML, e.g. 3,000,000,000 reads as 2,147,483,647.
    return source_ ? int(std::min<std::uint64_t>(source_->photosCount(), INT_MAX)) : 0;
}

QDateTime PhotoStack::lastUpdateTime() const
{
    if (!source_)
        return QDateTime();
    const QDateTime time = Base::Transform::timePointToDateTime(
        std::chrono::time_point_cast<std::chrono::microseconds>(source_->lastUpdateTime()));
    // A time at or before the epoch means never updated and yields a null QDateTime.
    return time.toSecsSinceEpoch() <= 0 ? QDateTime() : time;
}

Context::LoadUserCallback PhotoStack::jobCallbacks()
{
    Context::LoadUserCallback callbacks;
    callbacks.loadStarted
        = Base::Dispatch::executableInContextThread(this, Base::Dispatch::bind(&PhotoStack::loadStarted, this));
    callbacks.photoLoaded
        = Base::Dispatch::executableInContextThread(this, Base::Dispatch::bind(&PhotoStack::photoLoaded, this));
    callbacks.loadFinished
        = Base::Dispatch::executableInContextThread(this, Base::Dispatch::bind(&PhotoStack::loadFinished, this));
    return callbacks;
}

void PhotoStack::startImport()
{
    // The new controller replaces the old one; no earlier job is cancelled here.
    controller_ = store_->parse(query_.toStdString(), photosOnly(), jobCallbacks());
}

void PhotoStack::startUpdate()
{
    controller_ = store_->update(source_, jobCallbacks());
    setState(LoadState);
}

void PhotoStack::update()
{
    // Ignored while in Init or Load, or without a store.
    if ((state_ != DoneState && state_ != ErrorState) || !store_)
        return;
    if (source_) {
        startUpdate();
    } else if (state_ == ErrorState && !query_.isEmpty()) {
        // The typed name failed before its source was known: nothing is
        // stored to refresh, so the import starts over.
        startImport();
        setState(LoadState);
    }
}

void PhotoStack::stop()
{
    // Only a running job is stopped. The stack turns Done, so the photos already shown stay.
    if (state_ != LoadState || !controller_)
        return;
    controller_->cancel();
    setState(DoneState);
}

void PhotoStack::remove()
{
    emit removeTriggered();
}

void PhotoStack::load()
{
    // Needs a handle and a known source. Only the finish callback is wired: photos come from the
    // source in databaseLoadStackFinish.
    if (!handle_ || !source_)
        return;
    Context::LoadUserCallback callbacks;
    callbacks.loadFinished = Base::Dispatch::executableInContextThread(
        this, Base::Dispatch::bind(&PhotoStack::databaseLoadStackFinish, this));
    handle_->load(callbacks);
}

QList<QSharedPointer<QObject>> PhotoStack::selectedPhotos() const
{
    QModelIndexList indexes = selection_->selectedIndexes();
    // The selection model lists them in no useful order; the user picked
    // them from a grid.
    std::sort(indexes.begin(), indexes.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QList<QSharedPointer<QObject>> photos;
    for (const QModelIndex& index : indexes) {
        // Rows the list returns as null are left out.
        if (auto photo = photoList_->at(index.row()))
            photos.append(photo);
    }
    return photos;
}

void PhotoStack::cancelJob()
{
    if (controller_)
        controller_->cancel();
}

bool PhotoStack::waitForJob(std::chrono::steady_clock::time_point deadline) const
{
    if (!controller_)
        return true;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    // An overdue deadline clamps to zero, so the wait becomes a single check.
    return controller_->wait_for_usec(std::uint64_t(std::max<std::int64_t>(left.count(), 0)));
}

void PhotoStack::loadStarted(const Source& source)
{
    source_ = source;
    emit stackInitializedChanged();
}

void PhotoStack::photoLoaded(const boost::shared_ptr<orvane::instagram2::Photo>& photo)
{
    const auto item = QSharedPointer<QObject>(new Photo(photo, provider_));
    if (state_ == LoadState)
        photoList_->insert(frontCount_++, item);
    else
        photoList_->append(item);
    emitPhotoCounts();
}

void PhotoStack::emitPhotoCounts()
{
    if (source_ && source_->profilePic())
        emit profilePicChanged();
    emit postsCountChanged();
}

void PhotoStack::loadFinished(ErrorCode code)
{
    // A failure sets Error with the mapped reason and returns before the error is cleared.
    if (!isSuccess(code)) {
        setState(ErrorState);
        setError(errorOf(code));
        return;
    }
    // In Init, a successful finish starts the update, which moves the stack to Load.
    if (state_ == InitState) {
        startUpdate();
    } else {
        setState(DoneState);
        emit downloadCompleted();
        emit lastUpdateTimeChanged();
    }
    setError(NoError);
}

void PhotoStack::databaseLoadStackFinish(ErrorCode code)
{
    // Only in Init is the list filled from the database, read index by index up to the smaller of
    // the total and INT_MAX.
    if (state_ == InitState && store_ && source_) {
        const auto total = source_->totalMediaCount();
        if (total > 0) {
            Base::ObjectList items;
            try {
                for (std::uint64_t index = 0; index < total && index <= INT_MAX; ++index) {
                    if (auto photo = source_->getPhotoAt(int(index)))
                        items.append(QSharedPointer<QObject>(new Photo(photo, provider_)));
                }
            } catch (const std::out_of_range&) {
                // The source lost media since it was counted: show what is there.
            }
            // All photos are added in one append.
            photoList_->append(items);
            emitPhotoCounts();
        }
    }
    if (!isSuccess(code)) {
        // A failure goes through loadFinished, so it ends in Error with the mapped reason.
        loadFinished(code);
        return;
    }
    setState(DoneState);
    setError(NoError);
}

PhotoStack::Error PhotoStack::errorOf(ErrorCode code)
{
    switch (code) {
    case Context::NotEnoughDiskSpace:
        return NotEnoughFreeDiskSpace;
    case Context::NotFound:
        return InvalidUserError;
    case Context::PrivateAccount:
        return PrivateUserError;
    default:
        // Any unlisted code, such as a network failure, maps to ParseError.
        return ParseError;
    }
}

void PhotoStack::setState(State state)
{
    if (state == state_)
        return;
    // Leaving Load resets the front position, so the next load inserts from row 0 again.
    if (state_ == LoadState)
        frontCount_ = 0;
    state_ = state;
    emit stateChanged();
}

void PhotoStack::setError(Error error)
{
    if (error == error_)
        return;
    error_ = error;
    emit errorChanged();
}

} // namespace ViewModel
