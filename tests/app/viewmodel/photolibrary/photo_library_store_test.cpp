// The photo library's view models over the real store and the fake photo
// service: a typed name fetched into a stack, the stack restored by the next
// run from the library folder, an unknown name, and a quit that does not wait
// for a stalled fetch.
#include "ViewModel/Main.h"
#include "ViewModel/Photo.h"
#include "ViewModel/PhotoLibrary.h"
#include "ViewModel/PhotoStack.h"

#include "Base/Qml/ImageProvider.h"
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"
#include "support/fake_photo_service.h"
#include "support/run_process.h"
#include "support/scoped_env.h"
#include "support/qt/view_model_fixtures.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using framory::test::FakeAnswer;
using framory::test::FakeRoute;
using ViewModel::Photo;
using ViewModel::PhotoLibrary;
using ViewModel::PhotoStack;

// A profile page with its JSON data embedded in a script tag: a public user with the given id, a
// picture on i.svc.test, a media count of 3 and no nodes in the page itself.
std::string userPage(const std::string& id)
{
    return "<html><script>window._sharedData = "
           R"({"entry_data":{"ProfilePage":[{"graphql":{"user":{"id":")" + id +
           R"(","is_private":false,"followed_by_viewer":false,"profile_pic_url":"https://i.svc.test/pic/profile.jpg",)"
           R"("media":{"count":3,"page_info":{"has_next_page":false,"end_cursor":""},"nodes":[]}}}}]}})"
           ";</script></html>";
}

// A feed reply with one image node per id, each pointing at i.svc.test/media/<id>.jpg; taken times
// fall by one per node, so the first id is the newest.
std::string feedPage(const std::vector<std::string>& ids)
{
    std::string edges;
    std::int64_t taken = 1577865900;
    for (const auto& id : ids)
        edges += std::string(edges.empty() ? "" : ",") + R"({"node":{"id":")" + id + R"(","shortcode":"s)" + id +
                 R"(","display_url":"https://i.svc.test/media/)" + id +
                 R"(.jpg","is_video":false,"__typename":"GraphImage","taken_at_timestamp":)" +
                 std::to_string(taken--) + "}}";
    return R"({"data":{"user":{"edge_owner_to_timeline_media":{"count":3,"page_info":{"has_next_page":false,)"
           R"("end_cursor":""},"edges":[)" + edges + R"(]}}},"status":"ok"})";
}

FakeRoute route(const std::string& path, std::vector<FakeAnswer> answers, const std::string& host = "www.svc.test")
{
    FakeRoute made{"GET", host, path};
    made.answers = std::move(answers);
    return made;
}

class PhotoLibraryOnTheWire : public framory::test::ViewModelEnv {
protected:
    // Prepares a real JPEG, and a links.ini whose proxy points at the fake service's port, so the
    // store's requests for svc.test hosts go through the fake service.
    void SetUp() override
    {
        ViewModelEnv::SetUp();
        const std::string ppm = dir.file("p.ppm");
        QFile picture(QString::fromStdString(ppm));
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        // A binary PPM header for a 64 by 80 image with channel maximum 255, followed by 64*80*3
        // bytes of equal grey.
        picture.write("P6\n64 80\n255\n" + QByteArray(64 * 80 * 3, '\x80'));
        picture.close();
        jpeg_ = dir.file("p.jpg");
        // cjpeg turns the PPM into the JPEG served for every photo; a nonzero exit fails SetUp.
        ASSERT_EQ(framory::test::runProcess({"cjpeg", "-outfile", jpeg_, ppm}).exitCode, 0);
        const std::string links = dir.file("links.ini");
        QFile file(QString::fromStdString(links));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("[PhotoService]\nwebHost=www.svc.test\ndomain=svc.test\nproxy=127.0.0.1:")
                   + QByteArray::number(fake_.port()) + "\n");
        file.close();
        // The ScopedEnv member keeps FRAMORY_LINKS_FILE pointing at this links.ini for the whole
        // test.
        linksFile_ = std::make_unique<framory::test::ScopedEnv>("FRAMORY_LINKS_FILE", links.c_str());
    }

    FakeRoute media(const std::string& path) const
    {
        FakeAnswer answer;
        answer.bodyFile = jpeg_;
        answer.headers = {{"Content-Type", "image/jpeg"}};
        // A repeat of 1000 lets this one answer serve every photo and picture request.
        answer.repeat = 1000;
        return route(path, {answer}, "i.svc.test");
    }
    void serveHarbourViews()
    {
        // Profile page, a feed of ids 3, 2, 1, and the JPEG for every media and picture path.
        fake_.setRoutes({route("/harbour_views/", {FakeAnswer::ok(userPage("314"), "text/html")}),
                         route("/graphql/query/", {FakeAnswer::ok(feedPage({"3", "2", "1"}))}), media("/media/*"),
                         media("/pic/*")});
    }
    std::unique_ptr<PhotoLibrary> openLibrary()
    {
        // The library is given an empty log pointer and the real store; openLibrary returns only
        // after its start-up load of the library folder ends.
        auto library = std::make_unique<PhotoLibrary>(boost::shared_ptr<orvane::Log>(), provider_);
        EXPECT_TRUE(waitFor([&] { return library->state() == PhotoLibrary::DoneState; }));
        return library;
    }
    static QStringList files(const PhotoStack& stack)
    {
        QStringList names;
        // Keeps only the last path part, so names fetched in one run compare with names restored
        // in the next.
        for (int row = 0; row < stack.photoList()->count(); ++row)
            names << qobject_cast<Photo*>(stack.photoList()->at(row).data())->fileName().section('/', -1);
        return names;
    }

    framory::test::FakePhotoService& fake_ = framory::test::FakePhotoService::instance();
    QSharedPointer<Base::Qml::ImageProvider> provider_
        = QSharedPointer<Base::Qml::ImageProvider>::create(Qt::IgnoreAspectRatio);
    std::string jpeg_;
    std::unique_ptr<framory::test::ScopedEnv> linksFile_;
};

TEST_F(PhotoLibraryOnTheWire, ATypedNameIsFetchedAndTheNextRunRestoresIt)
{
    serveHarbourViews();
    QStringList fetched;
    {
        auto library = openLibrary();
        EXPECT_TRUE(fake_.requests().empty()) << "nothing is contacted before a name is typed";
        library->addInstagram("@Harbour_Views");
        PhotoStack* stack = library->photoStack();
        ASSERT_NE(stack, nullptr);
        ASSERT_TRUE(waitFor([&] { return stack->state() != PhotoStack::LoadState; }));
        EXPECT_EQ(stack->state(), PhotoStack::DoneState);
        EXPECT_EQ(stack->error(), PhotoStack::NoError);
        EXPECT_TRUE(stack->isStackInitialized());
        EXPECT_EQ(stack->title(), "harbour_views");
        EXPECT_EQ(stack->photosCount(), 3);
        // Four rows: the three feed photos and the profile picture.
        EXPECT_EQ(stack->photos()->rowCount(), 4) << "three photos and the profile picture";
        EXPECT_TRUE(stack->profilePic().startsWith("file:///"));
        EXPECT_TRUE(stack->lastUpdateTime().isValid());
        fetched = files(*stack);
        // reset stops the stack before the library is destroyed at the end of the block.
        library->reset();
    }
    // The library folder's database holds one photos row per tile, 4 in all.
    const std::string database = (Photo::libraryFolder() + "/.nimbra.sqlite").toStdString();
    const auto rows = framory::test::runProcess({"sqlite3", database, "SELECT count(*) FROM photos;"});
    EXPECT_EQ(rows.exitCode, 0) << rows.errors;
    EXPECT_EQ(rows.output, "4\n");

    auto library = openLibrary();
    // The next run restores exactly one stack; its file names match the fetched ones in any order,
    // since both lists are sorted.
    ASSERT_EQ(library->stacks().size(), 1);
    const auto stack = library->stacks().front();
    ASSERT_TRUE(waitFor([&] { return stack->state() == PhotoStack::DoneState; }));
    EXPECT_EQ(stack->title(), "harbour_views");
    QStringList restored = files(*stack);
    restored.sort();
    fetched.sort();
    EXPECT_EQ(restored, fetched);
    // Typing the restored name finds the restored stack instead of making a new one.
    library->addInstagram("harbour_views");
    EXPECT_EQ(library->photoStack(), stack.data());
}

TEST_F(PhotoLibraryOnTheWire, AnUnknownNameEndsAsInvalidUser)
{
    // A 404 for the profile page ends the stack in ErrorState with InvalidUserError.
    fake_.setRoutes({route("/nobody_here/", {FakeAnswer::withStatus(404, "<html></html>")})});
    auto library = openLibrary();
    library->addInstagram("nobody_here");
    PhotoStack* stack = library->photoStack();
    ASSERT_TRUE(waitFor([&] { return stack->state() != PhotoStack::LoadState; }));
    EXPECT_EQ(stack->state(), PhotoStack::ErrorState);
    EXPECT_EQ(stack->error(), PhotoStack::InvalidUserError);
}

TEST_F(PhotoLibraryOnTheWire, QuitDoesNotWaitForAStalledFetch)
{
    FakeAnswer held = FakeAnswer::ok(userPage("5"), "text/html");
    // The answer is held until release("never"), which the test calls at its end so the fake
    // service is not left holding it.
    held.hold = "never";
    fake_.setRoutes({route("/slow_source/", {held})});
    auto library = openLibrary();
    library->addInstagram("slow_source");
    // Waiting for the request ensures the fetch is underway before the library is destroyed.
    fake_.waitForRequests(1);
    const auto started = std::chrono::steady_clock::now();
    library.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
    fake_.release("never");
}

TEST_F(PhotoLibraryOnTheWire, TheMainViewModelGoesDuringAFetchWithinTheBoundAndSavesTheStoryboard)
{
    FakeAnswer held = FakeAnswer::ok(userPage("6"), "text/html");
    held.hold = "never";
    fake_.setRoutes({route("/slow_source/", {held})});
    // Main is built with null dependencies; it owns the photo library and the storyboard used
    // below.
    auto main = std::make_unique<ViewModel::Main>(nullptr, nullptr, nullptr, nullptr, nullptr);
    ViewModel::PhotoLibrary* library = main->photoLibraryViewModel();
    ASSERT_TRUE(waitFor([&] { return library->state() == PhotoLibrary::DoneState; }));
    library->addInstagram("slow_source");
    fake_.waitForRequests(1);
    // Added without an event-loop turn: only the teardown can save it.
    main->storyboardViewModel()->addSlide(QString::fromStdString(jpeg_));
    const auto started = std::chrono::steady_clock::now();
    main.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6));
    fake_.release("never");
    // The storyboard was saved during teardown: the file named under Storyboard/slides in
    // QSettings contains the added photo's path.
    QFile stored(QSettings().value("Storyboard/slides").toString());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(stored.readAll()).contains(QString::fromStdString(jpeg_)));
}

} // namespace
