// The photo library's view models over a stand-in store: the library's search
// by name and its start-up load, the stack's jobs and states, the order of
// arriving photos, the photo's image id and the tile menu's checks, and the
// main view model adding a selection to the storyboard.
#include "ViewModel/Main.h"
#include "ViewModel/Photo.h"
#include "ViewModel/PhotoLibrary.h"
#include "ViewModel/PhotoStack.h"

#include "photo_library_fakes.h"

#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "Base/NotifySelectionModel.h"
#include "Base/Qml/ImageProvider.h"
#include "support/qt/url_recorder.h"
#include "support/qt/view_model_fixtures.h"
#include "support/test_service_hosts.h"
#include "Zelvo/LinksConfiguration.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using framory::test::fakeLibraryPhoto;
using framory::test::FakeUserHandle;
using framory::test::FakeSubscription;
using framory::test::FakePhotoStore;
using ViewModel::Photo;
using ViewModel::PhotoLibrary;
using ViewModel::PhotoStack;
using Code = ViewModel::PhotoStore::Context::ErrorCode;

class PhotoLibraryViewModels : public framory::test::ViewModelEnv {
protected:
    // TearDown runs before the fixture's members are destroyed, so the store is told to end its
    // jobs while the library and stacks built in the test may still refer to it.
    void TearDown() override { store->endJobs(); }

    // Each library gets the fixture's store and provider, so every job it starts is recorded in
    // store->jobs in start order and can be read back by index.
    std::unique_ptr<PhotoLibrary> makeLibrary()
    {
        return std::make_unique<PhotoLibrary>(store, provider);
    }
    // A query stack whose source the store has reported.
    QSharedPointer<PhotoStack> knownStack(const std::string& name = "harbour_views")
    {
        // Building a stack from a name starts its first job, which becomes store->jobs[0] in tests
        // that make no other job first.
        auto stack = QSharedPointer<PhotoStack>::create(QString::fromStdString(name), store, provider);
        // Reporting a subscription named like the stack gives it a known source, so a later
        // update() refreshes that source with an empty query instead of importing the name again.
        stack->loadStarted(boost::make_shared<FakeSubscription>(name));
        return stack;
    }
    static QStringList files(const PhotoStack& stack)
    {
        // Reads file names from photoList in row order, so the assertions see the order the grid
        // shows.
        QStringList names;
        for (int row = 0; row < stack.photoList()->count(); ++row)
            names << qobject_cast<Photo*>(stack.photoList()->at(row).data())->fileName();
        return names;
    }
    // A single pass of the event loop, for work the view models post to it rather than doing
    // inline, such as the library's switch to DoneState after the stored load.
    static void drain() { QCoreApplication::processEvents(); }

    boost::shared_ptr<FakePhotoStore> store = boost::make_shared<FakePhotoStore>();
    // One provider for every view model in a test; a Photo registers its image there under its
    // photoId, which the id test reads back through requestPixmap.
    QSharedPointer<Base::Qml::ImageProvider> provider
        = QSharedPointer<Base::Qml::ImageProvider>::create(Qt::IgnoreAspectRatio);
};

// An empty name is ignored, and a typed name is matched without regard to case, so one source
// never gets two stacks from retyping.
TEST_F(PhotoLibraryViewModels, TypedNamesFindOrMakeStacks)
{
    auto library = makeLibrary();
    QSignalSpy changed(library.get(), &PhotoLibrary::photoStackChanged);

    // An empty name starts no job and emits no photoStackChanged.
    library->addInstagram(QString());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(store->jobs.empty());

    library->addInstagram("@Harbour_Views");
    ASSERT_EQ(store->jobs.size(), 1u);
    // The query is normalized: "@Harbour_Views" loses its leading @ and is lowercased to
    // "harbour_views".
    EXPECT_EQ(store->jobs[0].query, "harbour_views");
    // The filter requests photos only; videos, stories, highlights and tagged posts are all left
    // off.
    EXPECT_TRUE(store->lastFilter.downloadPhotos);
    EXPECT_FALSE(store->lastFilter.downloadVideos || store->lastFilter.downloadStories
                 || store->lastFilter.downloadHighlights || store->lastFilter.downloadTaggedPosts);
    PhotoStack* first = library->photoStack();
    ASSERT_NE(first, nullptr);
    // A new stack starts loading but is not initialized, with the typed name as its title and no
    // photos or picture until its source reports.
    EXPECT_EQ(first->state(), PhotoStack::LoadState);
    EXPECT_FALSE(first->isStackInitialized());
    EXPECT_EQ(first->title(), "harbour_views");
    EXPECT_EQ(first->photosCount(), 0);
    EXPECT_EQ(first->profilePic(), QString());
    EXPECT_EQ(changed.count(), 1);

    // Found while its fetch runs: current again, and update does nothing.
    library->addInstagram("HARBOUR_VIEWS");
    // "HARBOUR_VIEWS" finds the stack made from "@Harbour_Views"; photoStackChanged fires again
    // although the current stack is the same, but no second job starts while the first is running.
    EXPECT_EQ(library->photoStack(), first);
    EXPECT_EQ(store->jobs.size(), 1u);
    EXPECT_EQ(changed.count(), 2);

    // Done: the same name refreshes it.
    first->loadStarted(boost::make_shared<FakeSubscription>("Harbour_Views"));
    first->loadFinished(Code::Success);
    // A finished stack whose source is known is refreshed by its source: the second job has an
    // empty query and the stack goes back to LoadState.
    library->addInstagram("harbour_views");
    EXPECT_EQ(library->photoStack(), first);
    ASSERT_EQ(store->jobs.size(), 2u);
    EXPECT_EQ(store->jobs[1].query, "");
    EXPECT_EQ(first->state(), PhotoStack::LoadState);
}

// While a stack's source is still unknown, a different name stops that stack and makes a new
// current one instead of reusing it.
TEST_F(PhotoLibraryViewModels, ANewNameWhileTheSourceIsUnknownReplacesTheStack)
{
    auto library = makeLibrary();
    library->addInstagram("typo_name");
    PhotoStack* typo = library->photoStack();
    library->addInstagram("harbour_views");
    EXPECT_NE(library->photoStack(), typo);
    EXPECT_EQ(library->photoStack()->title(), "harbour_views");
    // The replaced stack ends in DoneState and its job is cancelled, yet it stays in stacks(),
    // which therefore holds 2.
    EXPECT_EQ(typo->state(), PhotoStack::DoneState);
    EXPECT_TRUE(store->jobs[0].impl->isCancel());
    EXPECT_EQ(library->stacks().size(), 2);
}

TEST_F(PhotoLibraryViewModels, OfTwoEqualTitlesTheOlderIsFound)
{
    auto library = makeLibrary();
    // Each new stack goes to the front of stacks(), so front() after each addInstagram is the
    // stack just made and the newer one sits before the older.
    library->addInstagram("first");
    const auto older = library->stacks().front();
    library->reset();
    library->addInstagram("second");
    const auto newer = library->stacks().front();
    // Both sources turn out to have the same name.
    older->loadStarted(boost::make_shared<FakeSubscription>("Same"));
    newer->loadStarted(boost::make_shared<FakeSubscription>("Same"));
    library->reset();
    library->addInstagram("same");
    EXPECT_EQ(library->photoStack(), older.data());
}

TEST_F(PhotoLibraryViewModels, ResetStopsTheCurrentStackAndAlwaysSignals)
{
    auto library = makeLibrary();
    QSignalSpy changed(library.get(), &PhotoLibrary::photoStackChanged);
    // reset emits photoStackChanged even when no stack is current.
    library->reset();
    EXPECT_EQ(changed.count(), 1);

    library->addInstagram("harbour_views");
    auto stack = library->stacks().front();
    stack->loadStarted(boost::make_shared<FakeSubscription>("harbour_views"));
    stack->photoLoaded(fakeLibraryPhoto("/a"));
    // A selected row lets the test check that reset clears the stack's selection.
    stack->photosSelection()->select(stack->photos()->index(0), QItemSelectionModel::Select);
    library->reset();
    // Three signals: the first reset, addInstagram making the stack current, and this reset.
    EXPECT_EQ(changed.count(), 3);
    // reset leaves no current stack, moves the stack to DoneState, cancels its job and clears its
    // selection.
    EXPECT_EQ(library->photoStack(), nullptr);
    EXPECT_EQ(stack->state(), PhotoStack::DoneState);
    EXPECT_TRUE(store->jobs[0].impl->isCancel());
    EXPECT_FALSE(stack->photosSelection()->hasSelection());
}

// Stored subscriptions reported as a, b, c are listed newest-first as c, b, a, after a stack typed
// during the load, which keeps its place at the front and its running job.
TEST_F(PhotoLibraryViewModels, StoredSourcesLoadNewestFirstAndTypedStacksAreLeftAlone)
{
    auto library = makeLibrary();
    QSignalSpy state(library.get(), &PhotoLibrary::stateChanged);
    std::vector<boost::shared_ptr<FakeUserHandle>> handles;
    for (const char* name : {"a", "b", "c"}) {
        auto source = boost::make_shared<FakeSubscription>(name);
        handles.push_back(boost::make_shared<FakeUserHandle>(source));
        // Each handle is reported to the folder one by one, the way the database load delivers
        // them.
        store->folder.subscriptionLoaded(handles.back());
    }
    drain();
    // The user types a name before the load ends; its source becomes known.
    library->addInstagram("typed");
    library->photoStack()->loadStarted(boost::make_shared<FakeSubscription>("typed"));
    drain();
    // Even a failed database load ends the library's start-up; right after loadFinished it is
    // still InitState, and DoneState arrives only after the event loop runs.
    store->folder.loadFinished(Code::DatabaseLoadingFailed);
    EXPECT_EQ(library->state(), PhotoLibrary::InitState);
    drain();

    QStringList titles;
    for (const auto& stack : library->stacks())
        titles << stack->title();
    EXPECT_EQ(titles, (QStringList{"typed", "c", "b", "a"}));
    EXPECT_EQ(library->state(), PhotoLibrary::DoneState);
    // stateChanged fires once, for the move to DoneState.
    EXPECT_EQ(state.count(), 1);
    // Every stored handle is loaded exactly once; loads counts the loads of each handle.
    for (const auto& handle : handles)
        EXPECT_EQ(handle->loads, 1);
    drain();
    // After one more event pass the stored stack c at index 1 is done, while the typed stack at
    // index 0 still waits on its job.
    EXPECT_EQ(library->stacks()[1]->state(), PhotoStack::DoneState);
    EXPECT_EQ(library->stacks()[0]->state(), PhotoStack::LoadState);
}

// A stack built from a stored handle starts in InitState without a job; databaseLoadStackFinish
// appends all its media in one insert and takes the count and picture from the source.
TEST_F(PhotoLibraryViewModels, AStoredSourceShowsItsPhotosAndPictureAsTiles)
{
    auto source = boost::make_shared<FakeSubscription>("ten");
    for (int i = 0; i < 10; ++i)
        source->media.push_back(fakeLibraryPhoto("/p" + std::to_string(i)));
    source->picture = fakeLibraryPhoto("/picture");
    // The picture is also a media item, so the grid shows 11 rows while photosCount reports the
    // source's photos field, 10.
    source->media.push_back(source->picture);
    source->photos = 10;
    const auto handle = boost::make_shared<FakeUserHandle>(source);
    PhotoStack stack(handle, store, provider);
    EXPECT_EQ(stack.state(), PhotoStack::InitState);
    EXPECT_TRUE(store->jobs.empty());
    QSignalSpy inserted(stack.photos(), &QAbstractItemModel::rowsInserted);
    QSignalSpy counts(&stack, &PhotoStack::postsCountChanged);
    QSignalSpy picture(&stack, &PhotoStack::profilePicChanged);

    stack.databaseLoadStackFinish(Code::Success);
    EXPECT_EQ(stack.photos()->rowCount(), 11);
    // A single rowsInserted for all 11 rows: the media are appended as one batch.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(stack.photosCount(), 10);
    EXPECT_EQ(counts.count(), 1);
    EXPECT_EQ(picture.count(), 1);
    EXPECT_EQ(stack.profilePic(), "file:///picture");
    EXPECT_EQ(stack.state(), PhotoStack::DoneState);

    // Without media: nothing appended, no count signal.
    PhotoStack empty(boost::make_shared<FakeUserHandle>(boost::make_shared<FakeSubscription>("none")), store, provider);
    QSignalSpy emptyCounts(&empty, &PhotoStack::postsCountChanged);
    empty.databaseLoadStackFinish(Code::Success);
    EXPECT_EQ(empty.photos()->rowCount(), 0);
    EXPECT_EQ(emptyCounts.count(), 0);
    EXPECT_EQ(empty.state(), PhotoStack::DoneState);
}

// Photos from each later job go before the older ones in the order they arrive, while a photo that
// comes after stop() is appended at the end.
TEST_F(PhotoLibraryViewModels, PhotosOfARunningJobGoToTheFrontInArrivalOrder)
{
    auto stack = knownStack();
    for (const char* name : {"/x", "/y"})
        stack->photoLoaded(fakeLibraryPhoto(name));
    stack->loadFinished(Code::Success);

    // update() on a known stack starts a refresh; its photos /a, /b, /c land ahead of /x, /y, each
    // after the previous photo of the same job.
    stack->update();
    for (const char* name : {"/a", "/b", "/c"})
        stack->photoLoaded(fakeLibraryPhoto(name));
    stack->loadFinished(Code::Success);
    EXPECT_EQ(files(*stack), (QStringList{"/a", "/b", "/c", "/x", "/y"}));

    stack->update();
    for (const char* name : {"/d", "/e"})
        stack->photoLoaded(fakeLibraryPhoto(name));
    // Stopped: a late photo of the job goes to the end.
    QSignalSpy state(stack.data(), &PhotoStack::stateChanged);
    QSignalSpy completed(stack.data(), &PhotoStack::downloadCompleted);
    QSignalSpy updated(stack.data(), &PhotoStack::lastUpdateTimeChanged);
    // stop() changes the state once but emits no downloadCompleted; that comes only when the job
    // reports its cancelled finish.
    stack->stop();
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(completed.count(), 0);
    // Once stopped, a late photo of the job is appended after /y instead of joining the front
    // block.
    stack->photoLoaded(fakeLibraryPhoto("/late"));
    EXPECT_EQ(files(*stack), (QStringList{"/d", "/e", "/a", "/b", "/c", "/x", "/y", "/late"}));

    // The cancelled finish leaves DoneState unchanged, so stateChanged stays at 1, and brings
    // downloadCompleted and lastUpdateTimeChanged once each.
    stack->loadFinished(Code::Cancelled);
    EXPECT_EQ(stack->state(), PhotoStack::DoneState);
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(updated.count(), 1);
}

TEST_F(PhotoLibraryViewModels, FailureCodesBecomeErrors)
{
    // Four failure codes fold into ParseError; disk space, private account and not-found each have
    // their own error.
    const std::vector<std::pair<Code, PhotoStack::Error>> table = {
        {Code::ParseFailed, PhotoStack::ParseError},
        {Code::DailyLimitReached, PhotoStack::ParseError},
        {Code::DownloadDepthReached, PhotoStack::ParseError},
        {Code::UnexpectedError, PhotoStack::ParseError},
        {Code::NotEnoughDiskSpace, PhotoStack::NotEnoughFreeDiskSpace},
        {Code::PrivateAccount, PhotoStack::PrivateUserError},
        {Code::NotFound, PhotoStack::InvalidUserError},
    };
    for (const auto& [code, error] : table) {
        // Each code gets a fresh known stack, so no error carries over from the previous row.
        auto stack = knownStack();
        stack->loadFinished(code);
        EXPECT_EQ(stack->state(), PhotoStack::ErrorState) << code;
        EXPECT_EQ(stack->error(), error) << code;
    }
}

// A failed stack is tried again by the refresh button or its name typed
// again: a refresh of its source, or the import of a name whose source never
// became known.
TEST_F(PhotoLibraryViewModels, AFailedStackSignalsOnceAndStartsAgainOnUpdate)
{
    auto stack = knownStack();
    QSignalSpy state(stack.data(), &PhotoStack::stateChanged);
    QSignalSpy error(stack.data(), &PhotoStack::errorChanged);
    // The same failure reported twice emits stateChanged and errorChanged only once each.
    stack->loadFinished(Code::PostsPageFailed);
    stack->loadFinished(Code::PostsPageFailed);
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(error.count(), 1);

    // stop() on a failed stack keeps ErrorState and does not cancel its finished job.
    stack->stop();
    EXPECT_EQ(stack->state(), PhotoStack::ErrorState);
    EXPECT_FALSE(store->jobs[0].impl->isCancel());
    // update() restarts a failed stack: LoadState again and a second job with an empty query.
    stack->update();
    EXPECT_EQ(stack->state(), PhotoStack::LoadState);
    ASSERT_EQ(store->jobs.size(), 2u);
    EXPECT_EQ(store->jobs[1].query, "") << "a refresh of the known source";

    // Its success clears the error.
    stack->loadFinished(Code::Success);
    EXPECT_EQ(stack->state(), PhotoStack::DoneState);
    EXPECT_EQ(stack->error(), PhotoStack::NoError);
    // errorChanged counts 2: the failure and its clearing.
    EXPECT_EQ(error.count(), 2);

    auto library = makeLibrary();
    library->addInstagram("nobody_here");
    PhotoStack* unknown = library->photoStack();
    // jobs[2] is the library's first import of "nobody_here"; its NotFound leaves the source
    // unknown, so retyping the name reuses the stack and imports the name again as jobs[3].
    unknown->loadFinished(Code::NotFound);
    library->addInstagram("nobody_here");
    EXPECT_EQ(library->photoStack(), unknown);
    ASSERT_EQ(store->jobs.size(), 4u);
    EXPECT_EQ(store->jobs[3].query, "nobody_here") << "the name imported again";
    EXPECT_EQ(unknown->state(), PhotoStack::LoadState);
}

// lastUpdateTime is read from the source on every call: it is invalid while the source's updated
// time is the epoch, and it follows a later change to it.
TEST_F(PhotoLibraryViewModels, LastUpdateTimeAtTheEpochIsInvalid)
{
    auto stack = knownStack();
    auto source = boost::static_pointer_cast<FakeSubscription>(boost::make_shared<FakeSubscription>("s"));
    stack->loadStarted(source);
    EXPECT_FALSE(stack->lastUpdateTime().isValid());
    source->updated = std::chrono::system_clock::from_time_t(1700000000);
    // The seconds set on the source come back unchanged through toSecsSinceEpoch.
    EXPECT_EQ(stack->lastUpdateTime().toSecsSinceEpoch(), 1700000000);
}

// Rows selected in the order 3, 0, 2 come back from selectedPhotos in row order 0, 2, 3.
TEST_F(PhotoLibraryViewModels, SelectedPhotosComeInGridOrder)
{
    auto stack = knownStack();
    for (const char* name : {"/0", "/1", "/2", "/3"})
        stack->photoLoaded(fakeLibraryPhoto(name));
    for (int row : {3, 0, 2})
        stack->photosSelection()->select(stack->photos()->index(row), QItemSelectionModel::Select);
    QStringList names;
    for (const auto& photo : stack->selectedPhotos())
        names << qobject_cast<Photo*>(photo.data())->fileName();
    EXPECT_EQ(names, (QStringList{"/0", "/2", "/3"}));
}

// An 8x6 red image encoded as JPEG in memory, so a Photo has real image bytes whose size can be
// checked after the provider decodes them.
QByteArray jpegBytes()
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Each Photo view model gets its own 36-character id without braces, stable across calls,
// registered in the provider with its decoded image.
TEST_F(PhotoLibraryViewModels, APhotoIdIsStableAndPerViewModel)
{
    const QByteArray jpeg = jpegBytes();
    const auto photo = boost::make_shared<framory::test::FakeLibraryPhoto>(
        L"/p", std::vector<unsigned char>(jpeg.begin(), jpeg.end()));
    Photo first(photo, provider);
    Photo second(photo, provider);
    const QString id = first.photoId();
    EXPECT_EQ(id.size(), 36);
    EXPECT_FALSE(id.contains('{'));
    EXPECT_EQ(first.photoId(), id);
    // A second Photo over the same data gets another id, so ids belong to view models, not to
    // photo data.
    EXPECT_NE(second.photoId(), id);
    QSize size;
    // The id resolves in the provider to the 8x6 image encoded by jpegBytes.
    EXPECT_EQ(provider->requestPixmap(id, &size, QSize()).size(), QSize(8, 6));

    // A photo from fakeLibraryPhoto gets an empty id, while three bytes that are not an image
    // still get a 36-character id.
    Photo none(fakeLibraryPhoto("/none"), provider);
    EXPECT_EQ(none.photoId(), QString());
    const auto garbage
        = boost::make_shared<framory::test::FakeLibraryPhoto>(L"/g", std::vector<unsigned char>{1, 2, 3});
    EXPECT_EQ(Photo(garbage, provider).photoId().size(), 36);
}

// UrlRecorder collects every URL the tile actions open, and each case clears it first, so a count
// of 0 means the action opened nothing.
TEST_F(PhotoLibraryViewModels, TileActionsStayInTheLibraryAndOnTheService)
{
    framory::test::useTestServiceHosts();
    framory::test::UrlRecorder recorder;
    // Real files are made inside the library folder and in the home folder, so viewPhoto is
    // checked against existing paths on both sides.
    QDir().mkpath(Photo::libraryFolder() + "/src");
    const QString inside = Photo::libraryFolder() + "/src/p.jpg";
    QFile(inside).open(QIODevice::WriteOnly);
    const QString outside = QString::fromStdString(home()) + "/p.jpg";
    QFile(outside).open(QIODevice::WriteOnly);

    // Only https pages on svc.test, with or without www, open; plain http, other hosts, a host
    // that merely starts with the service name, and other schemes open nothing.
    const std::vector<std::pair<std::string, bool>> pages = {
        {"https://www.svc.test/p/abc/", true},
        {"https://svc.test/p/abc/", true},
        {"http://www.svc.test/p/abc/", false},
        {"https://evil.test/p/abc/", false},
        {"https://www.svc.test.evil.test/", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& [address, opens] : pages) {
        recorder.urls.clear();
        // The third FakeLibraryPhoto argument is the photo's page address, which showOnInstagram
        // is asked to open.
        Photo(boost::make_shared<framory::test::FakeLibraryPhoto>(L"/x", std::vector<unsigned char>{}, address), provider)
            .showOnInstagram();
        EXPECT_EQ(recorder.urls.size(), opens ? 1 : 0) << address;
    }

    for (const auto& [path, opens] : std::vector<std::pair<QString, bool>>{
             {inside, true}, {outside, false}, {Photo::libraryFolder() + "/src/../../../p.jpg", false}}) {
        recorder.urls.clear();
        Photo(boost::make_shared<framory::test::FakeLibraryPhoto>(path.toStdWString()), provider).viewPhoto();
        EXPECT_EQ(recorder.urls.size(), opens ? 1 : 0) << path.toStdString();
    }
}

// Destroying the library cancels every job, waits a bounded time for the one that ignores its
// cancel, and then shuts the store down once.
TEST_F(PhotoLibraryViewModels, QuitCancelsEveryJobWaitsBoundedThenShutsTheStoreDown)
{
    auto library = makeLibrary();
    library->addInstagram("one");
    library->reset();
    // The second job ignores its cancel; the first ends.
    store->stallOnCancel = true;
    library->addInstagram("two");
    const auto started = std::chrono::steady_clock::now();
    library.reset();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_TRUE(store->jobs[1].impl->isCancel());
    EXPECT_EQ(store->shutdowns, 1);
    // The lower bound shows the wait runs almost to its limit of about five seconds; the upper
    // bound shows it does not wait beyond that.
    EXPECT_GE(took, std::chrono::milliseconds(4900));
    EXPECT_LT(took, std::chrono::seconds(8));
}

// The PhotoService section of links.ini yields hosts from webHost and domain, and a proxy split
// into address and port; missing or empty values, a socks5 proxy or a proxy without a port yield
// neither.
TEST(PhotoLibraryConnection, LinksConfigurePhotoServiceHostsAndProxy)
{
    framory::test::TempDir dir;
    const auto connectionOf = [&](const QByteArray& text) {
        // Each call truncates and rewrites the same file, so no case sees keys left from the one
        // before.
        QFile file(QString::fromStdString(dir.file("links.ini")));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write("[PhotoService]\n" + text);
        file.close();
        return PhotoLibrary::connection(Zelvo::LinksConfiguration::fromFile(file.fileName()));
    };
    auto connection = connectionOf("webHost=www.svc.test\ndomain=svc.test\nproxy=127.0.0.1:3128\n");
    ASSERT_TRUE(connection.hosts);
    EXPECT_EQ(connection.hosts->apiHost, "i.svc.test");
    ASSERT_TRUE(connection.proxy);
    EXPECT_EQ(connection.proxy->address, "127.0.0.1");
    EXPECT_EQ(connection.proxy->port, "3128");
    EXPECT_TRUE(connectionOf("proxy=http://127.0.0.1:8080\n").proxy);

    for (const QByteArray& text : {QByteArray(), QByteArray("webHost=\ndomain=\nproxy=\n"),
                                   QByteArray("proxy=socks5://127.0.0.1:1\n"), QByteArray("proxy=127.0.0.1\n")}) {
        connection = connectionOf(text);
        EXPECT_FALSE(connection.hosts) << text.toStdString();
        EXPECT_FALSE(connection.proxy) << text.toStdString();
    }
}

} // namespace
