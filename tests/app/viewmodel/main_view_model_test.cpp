// ViewModel::Main: the engine settings it creates the slideshow with, its
// children, the render-end alert and its teardown in the middle of a render.
#include "ViewModel/Main.h"

#include "support/qt/editor_fixtures.h"

#include "photo_library_fakes.h"

#include "Base/NotifyList.h"
#include "Base/NotifyListModel.h"
#include "Base/NotifySelectionModel.h"
#include "ViewModel/Slide.h"

#include "Base/Qml/ImageProvider.h"
#include "Feedback/MessageCenter.h"
#include "Feedback/NewsCenter.h"
#include "support/qt/qt_print.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

// The product's bundle with the face cascade, kept in this program.
static void initProfileBundle()
{
    Q_INIT_RESOURCE(profile);
}

namespace {

using ViewModel::Convert;
using ViewModel::Main;

// The helpers used below (configure, addPhotos, outFolder, waitFor, photo, dir) come from the
// RenderEnv base.
class MainViewModel : public framory::test::RenderEnv {
protected:
    static std::unique_ptr<Main> makeMain()
    {
        // All five constructor arguments are null, so every test here relies on Main building its
        // own children; OwnsItsChildrenAndNamesTheCompany checks that it does.
        return std::make_unique<Main>(nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    // A short slideshow of `photos` in "Mac OS", "Low", saved into outFolder().
    void prepare(Main& main, double slideSeconds, int photos)
    {
        configure(*main.settingsViewModel(), slideSeconds);
        // Index 0 is the first entry of the quality list.
        main.settingsViewModel()->qualityVideoList()->setIndex(0);
        addPhotos(*main.storyboardViewModel(), photos);
    }
};

// The expected map is exactly three entries, so any key Main adds to or drops from the engine
// settings fails the comparison, and the cascade value must equal the whole resource text byte for
// byte.
TEST_F(MainViewModel, EngineSettingsHoldTheThumbnailSizeOrientationAndFaceCascade)
{
    // Registers the bundle so that the ":/profile/facedetect" path below resolves.
    initProfileBundle();
    QFile cascade(":/profile/facedetect");
    ASSERT_TRUE(cascade.open(QIODevice::ReadOnly | QIODevice::Text));
    const std::string cascadeText = cascade.readAll().toStdString();
    // Checks the resource really is the XML storage file before its text is used as the expected
    // value.
    EXPECT_NE(cascadeText.find("<opencv_storage>"), std::string::npos);

    std::map<std::string, std::string> values;
    const auto settings = Main::engineSettings();
    // Copying into a std::map makes the comparison independent of the order the settings are
    // iterated in; a repeated key would keep its last value.
    for (const auto& [key, value] : *settings)
        values[key] = value;
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"thumbnail-max-side-length", "180"},
                                                          {"correct-orientation", "1"},
                                                          {"facedetect-xml", cascadeText}}));
}

TEST_F(MainViewModel, OwnsItsChildrenAndNamesTheCompany)
{
    auto main = makeMain();
    EXPECT_EQ(main->about().company(), "Orvane");
    EXPECT_NE(main->storyboardViewModel(), nullptr);
    EXPECT_NE(main->musicViewModel(), nullptr);
    EXPECT_NE(main->settingsViewModel(), nullptr);
    EXPECT_NE(main->convertViewModel(), nullptr);
    EXPECT_NE(main->playerViewModel(), nullptr);
    // The window host finds the provider by the property's type name.
    const QMetaProperty provider = main->metaObject()->property(main->metaObject()->indexOfProperty("photoProvider"));
    EXPECT_STREQ(provider.typeName(), "QQuickImageProvider*");
    const QVariant value = provider.read(main.get());
    // The variant carries a pointer, so constData is read as a pointer to that pointer; this
    // proves the property getter returns the same provider object as the C++ accessor.
    ASSERT_EQ(value.userType(), QMetaType::type("QQuickImageProvider*"));
    EXPECT_EQ(*static_cast<QQuickImageProvider* const*>(value.constData()), main->photoProvider());
    EXPECT_NE(main->photoProvider(), nullptr);
}

TEST_F(MainViewModel, AlertsOncePerDoneOrErrorStateAndNeverOtherwise)
{
    auto main = makeMain();
    prepare(*main, 0.5, 3);
    Convert* convert = main->convertViewModel();
    QSignalSpy alerts(main.get(), &Main::alertTriggered);

    // The second pause must leave the render running, or the wait below would time out.
    convert->start();
    convert->pause();
    convert->pause();
    EXPECT_EQ(alerts.count(), 0) << "converting and paused raise nothing";
    // Waits up to 600000 ms (ten minutes) for the render to leave ConvertState.
    ASSERT_TRUE(waitFor([&] { return convert->state() != Convert::ConvertState; }, 600000));
    EXPECT_EQ(convert->state(), Convert::DoneState);
    EXPECT_EQ(alerts.count(), 1);

    convert->reset();
    EXPECT_EQ(alerts.count(), 1) << "stopping raises nothing";
    // A regular file named "blocker" makes "blocker/out" impossible to create as a folder, so the
    // next start fails at once and reaches ErrorState with no wait.
    QFile blocker(QString::fromStdString(dir.file("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    main->settingsViewModel()->setOutputFolder(blocker.fileName() + "/out");
    convert->start();
    EXPECT_EQ(convert->state(), Convert::ErrorState);
    EXPECT_EQ(alerts.count(), 2);
}

TEST_F(MainViewModel, DestroyedMidRenderCancelsQuietlyAndSavesTheStoryboard)
{
    auto main = makeMain();
    // Sixty seconds per slide keeps the render running long enough to be torn down in the middle.
    prepare(*main, 60, 2);
    Convert* convert = main->convertViewModel();
    convert->start();
    // Waits for either progress or an end; the next assertion rejects an end, so the teardown
    // really happens mid-render.
    ASSERT_TRUE(waitFor([&] { return convert->progress() > 0 || convert->state() != Convert::ConvertState; }));
    ASSERT_EQ(convert->state(), Convert::ConvertState);
    // Added without an event-loop turn: only the teardown can save it.
    main->storyboardViewModel()->addSlide(photo(2));
    QSignalSpy alerts(main.get(), &Main::alertTriggered);
    main.reset();
    EXPECT_EQ(alerts.count(), 0);
    // QDir::Hidden is in the filter so that a hidden partial output file left by the cancelled
    // render would also be counted.
    EXPECT_EQ(QDir(outFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());

    // The setting holds the path of the storyboard file, not the slides themselves.
    QFile stored(QSettings().value("Storyboard/slides").toString());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(stored.readAll());
    // Photos 0 and 1 come from prepare and photo 2 from the slide added just before the teardown.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(text.contains(photo(i))) << text.toStdString();
}

TEST_F(MainViewModel, AddsThePhotoLibrarySelectionAsSlidesInGridOrder)
{
    auto main = makeMain();
    EXPECT_NE(main->bannerProvider(), nullptr);
    EXPECT_NE(main->bannerProvider(), main->photoProvider());
    EXPECT_EQ(main->bannerProvider(), main->adReceiver()->bannerProvider());
    ViewModel::PhotoLibrary* library = main->photoLibraryViewModel();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->photoProvider(), main->photoProvider());
    auto* storyboard = main->storyboardViewModel();

    // No current stack: nothing is added.
    library->addSelected();
    EXPECT_EQ(storyboard->slides()->rowCount(), 0);

    // A stored source with four photos, made current by its name.
    auto source = boost::make_shared<framory::test::FakeSubscription>("harbour");
    for (int i = 0; i < 4; ++i)
        source->media.push_back(boost::make_shared<framory::test::FakeLibraryPhoto>(photo(i).toStdWString()));
    // The handle's load reports success at once, so the source is taken as loaded before the next
    // call.
    library->stackLoaded(boost::make_shared<framory::test::FakeUserHandle>(source));
    // The name is passed as "Harbour" while the source is named "harbour"; the test expects a
    // current stack either way.
    library->addInstagram("Harbour");
    ViewModel::PhotoStack* stack = library->photoStack();
    ASSERT_NE(stack, nullptr);
    stack->databaseLoadStackFinish(ViewModel::PhotoStore::Context::Success);
    // Rows are selected in the order 3, 0, 1 but expected as slides 0, 1, 3, so addSelected must
    // follow the grid's row order rather than the order of selection.
    for (int row : {3, 0, 1})
        stack->photosSelection()->select(stack->photos()->index(row), QItemSelectionModel::Select);

    library->addSelected();
    ASSERT_EQ(storyboard->slides()->rowCount(), 3);
    QStringList paths;
    for (int row = 0; row < 3; ++row) {
        auto* slide = qobject_cast<ViewModel::Slide*>(
            storyboard->slides()->data(storyboard->slides()->index(row), Base::NotifyListModel::ObjectRole)
                .value<QObject*>());
        ASSERT_NE(slide, nullptr);
        paths << slide->filePath();
    }
    EXPECT_EQ(paths, (QStringList{photo(0), photo(1), photo(3)}));
}

} // namespace
