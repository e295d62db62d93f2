// The render view model: starting, naming, pausing, cancelling and the
// mapping of the producer's reports, over real short renders.

#include "support/qt/editor_fixtures.h"

#include "Base/NotifyList.h"
#include "Base/Qml/ImageProvider.h"
#include "Feedback/Analytics.h"
#include "ViewModel/Slide.h"
#include "support/qt/qt_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using ViewModel::Convert;

namespace {

// Reaches the producer's report slots as the queued callbacks do.
class ProbeConvert : public Convert {
public:
    using Convert::Convert;
    using Convert::onConversionFinished;
    using Convert::onConversionProgressChanged;
    using Convert::run;
};

class RenderViewModel : public framory::test::RenderEnv {
protected:
    void SetUp() override
    {
        RenderEnv::SetUp();
        Base::SafeSingletonWithArgs<Feedback::Analytics>::initialize(
            QSharedPointer<orvane::http::HttpRequestsPool>(), QString(), QStringLiteral("c"), QStringLiteral("n"),
            QStringLiteral("v"), Feedback::Analytics::OrvaneBackend);
        Feedback::Analytics::setObserver([this](const Feedback::Analytics::Event& e) { events.push_back(e); });
    }
    void TearDown() override { Feedback::Analytics::setObserver({}); }

    static std::unique_ptr<ProbeConvert> model(const framory::test::Editor& e)
    {
        return std::make_unique<ProbeConvert>(e.slideshow, e.storyboard, e.settings, e.provider);
    }
    // A folder that cannot be made, even by root: its parent is a file.
    QString unmakeableFolder()
    {
        QFile blocker(QString::fromStdString(dir.file("blocker")));
        EXPECT_TRUE(blocker.open(QIODevice::WriteOnly));
        return blocker.fileName() + "/out";
    }
    // A render that runs long enough to be watched and stopped.
    framory::test::Editor longEditor()
    {
        auto e = editor(60, 2);
        e.settings->qualityVideoList()->setIndex(0);
        return e;
    }

    std::vector<Feedback::Analytics::Event> events;
};

// Records every state the model passes through.
struct StateLog {
    explicit StateLog(Convert& model)
    {
        QObject::connect(&model, &Convert::stateChanged, &context, [this, &model] { seen.push_back(model.state()); });
    }
    QObject context; // ends the connection with the log
    std::vector<Convert::State> seen;
};

TEST_F(RenderViewModel, FinishReportsMapOntoStatesAndErrors)
{
    struct Case {
        int result;
        std::vector<Convert::State> states;
        Convert::Error error;
    };
    const Case cases[] = {
        {0, {Convert::StopState, Convert::DoneState}, Convert::FailedUnexpected},
        {1, {Convert::StopState}, Convert::FailedUnexpected},
        {2, {Convert::StopState, Convert::ErrorState}, Convert::InvalidPreset},
        {6, {Convert::StopState, Convert::ErrorState}, Convert::FailedMediaMuxer},
        {7, {Convert::StopState, Convert::ErrorState}, Convert::FailedUnexpected},
        {8, {Convert::StopState, Convert::ErrorState}, Convert::FailedReadPhoto},
        {9, {Convert::StopState, Convert::ErrorState}, Convert::FailedMediaLibrary},
        {12, {Convert::StopState, Convert::ErrorState}, Convert::FailedUnexpected},
        {-1, {Convert::StopState, Convert::ErrorState}, Convert::FailedUnexpected},
    };
    const auto e = editor();
    for (const Case& c : cases) {
        auto vm = model(e);
        vm->start();
        ASSERT_EQ(vm->state(), Convert::ConvertState);
        vm->pause();
        StateLog log(*vm);
        QSignalSpy errors(vm.get(), &Convert::errorChanged);
        // An earlier run's report changes nothing.
        vm->onConversionFinished(vm->run() - 1, 0);
        EXPECT_EQ(vm->state(), Convert::PauseState);
        vm->onConversionFinished(vm->run(), c.result);
        EXPECT_EQ(log.seen, c.states) << "result " << c.result;
        EXPECT_EQ(vm->error(), c.error) << "result " << c.result;
        // The value only changes from FailedUnexpected for the mapped errors,
        // but an error state always tells the view.
        EXPECT_EQ(errors.count(), vm->state() == Convert::ErrorState ? 1 : 0) << "result " << c.result;
    }
}

TEST_F(RenderViewModel, ProgressGivesPercentAndPhotosDone)
{
    auto e = editor(0.5, 1);
    const QString firstPhoto = model(e)->photoId();
    for (int i = 0; i < 9; ++i)
        e.slideshow->add_slide();
    auto vm = model(e);
    QSignalSpy progress(vm.get(), &Convert::progressChanged);
    QSignalSpy index(vm.get(), &Convert::slideIndexChanged);
    vm->onConversionProgressChanged(vm->run(), 37.9, nullptr);
    EXPECT_EQ(vm->slideIndex(), 3);
    EXPECT_EQ(progress.count(), 1);
    EXPECT_EQ(index.count(), 1);
    EXPECT_EQ(vm->progress(), 0) << "no producer: nothing runs";
    // The storyboard's first photo stands in until a frame arrives.
    EXPECT_FALSE(firstPhoto.isEmpty());
    EXPECT_TRUE(e.provider->containsPixmap(firstPhoto));
    EXPECT_EQ(vm->photoId(), firstPhoto);
}

TEST_F(RenderViewModel, StartDoesNothingWithoutSlidesOrOutsideStop)
{
    auto empty = model(editor(0.5, 0));
    QSignalSpy emptySignals(empty.get(), &Convert::stateChanged);
    empty->start();
    EXPECT_EQ(emptySignals.count(), 0);
    EXPECT_EQ(empty->state(), Convert::StopState);

    auto vm = model(editor());
    vm->onConversionFinished(vm->run(), 0);
    ASSERT_EQ(vm->state(), Convert::DoneState);
    QSignalSpy anything(vm.get(), &Convert::stateChanged);
    vm->start();
    vm->stop();
    EXPECT_EQ(vm->state(), Convert::StopState);
    EXPECT_EQ(anything.count(), 1) << "only the stop";
    vm->pause();
    EXPECT_EQ(anything.count(), 1) << "pause does nothing when stopped";
    EXPECT_TRUE(events.empty());
}

TEST_F(RenderViewModel, OutputFolderThatCannotBeMadeFailsBeforeAnythingIsSent)
{
    const auto e = editor();
    e.settings->setOutputFolder(unmakeableFolder());
    std::vector<QString> order; // outlives the model's last signals
    auto vm = model(e);
    QObject::connect(vm.get(), &Convert::stateChanged, [&] { order.push_back("state"); });
    QObject::connect(vm.get(), &Convert::errorChanged, [&] { order.push_back("error"); });
    vm->start();
    EXPECT_EQ(vm->state(), Convert::ErrorState);
    EXPECT_EQ(vm->error(), Convert::FailedCreateFile);
    EXPECT_EQ(order, (std::vector<QString>{"state", "error"}));
    EXPECT_TRUE(vm->outputPath().isEmpty());
    EXPECT_TRUE(events.empty());
}

// Seen in the real window: the error of a start after a finished render
// showed "8 of 8 photo(s) were processed" and the last frame.
TEST_F(RenderViewModel, AStartThatFailsAtOnceShowsNoEarlierProgress)
{
    const auto e = editor();
    auto vm = model(e);
    vm->start();
    ASSERT_EQ(vm->state(), Convert::ConvertState);
    vm->onConversionProgressChanged(vm->run(), 100, nullptr);
    vm->onConversionFinished(vm->run(), 0);
    ASSERT_EQ(vm->slideIndex(), vm->slideCount());
    vm->reset();

    e.settings->setOutputFolder(unmakeableFolder());
    vm->start();
    EXPECT_EQ(vm->state(), Convert::ErrorState);
    EXPECT_EQ(vm->slideIndex(), 0);
}

TEST_F(RenderViewModel, NamesAreCleanedAndNumberedPastExistingFiles)
{
    const auto e = editor();
    auto vm = model(e);
    e.settings->setSlideshowName("  Summer:*|\"trip?\t ");
    vm->start();
    const QString folder = QDir(e.settings->outputFolder()).absolutePath();
    EXPECT_EQ(vm->outputPath(), folder + "/Summer trip.mp4");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].category, "Make");
    EXPECT_EQ(events[0].action, "Start");
    EXPECT_EQ(events[0].label, "Preset: mac-medium, Slides Count: 3");
    EXPECT_TRUE(events[0].async);
    vm->stop();

    e.settings->setSlideshowName("Trip");
    for (const QString& taken : {QString("Trip.mp4"), QString("Trip (2).mp4")}) {
        QFile file(folder + "/" + taken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    vm->start();
    EXPECT_EQ(vm->outputPath(), folder + "/Trip (3).mp4");
    vm->stop();
    EXPECT_FALSE(QFileInfo::exists(folder + "/Trip (3).mp4")) << "a cancelled render leaves no file";
}

TEST_F(RenderViewModel, PauseTwiceResumesAndTheFileCompletes)
{
    auto vm = model(editor());
    vm->start();
    EXPECT_EQ(vm->remainingTime(), -1);
    vm->pause();
    EXPECT_EQ(vm->state(), Convert::PauseState);
    vm->pause();
    EXPECT_EQ(vm->state(), Convert::ConvertState);
    ASSERT_TRUE(waitFor([&] { return vm->state() != Convert::ConvertState; }));
    EXPECT_EQ(vm->state(), Convert::DoneState);
    EXPECT_TRUE(QFileInfo(vm->outputPath()).size() > 0);
    EXPECT_EQ(vm->slideIndex(), 3);
    EXPECT_EQ(vm->progress(), 0) << "the producer is gone after its finish";
}

TEST_F(RenderViewModel, RemainingTimeIsUnknownUntilTheFirstEstimateThenFalls)
{
    // Long enough that the render still runs after two estimates; the clock
    // moves 2 s with every report.
    const auto e = longEditor();
    auto vm = model(e);
    qint64 now = 1000;
    vm->setEstimatorClock([&now] { return now; });
    QObject::connect(vm.get(), &Convert::progressChanged, [&now] { now += 2000; });
    // A tick that comes before enough reports still knows nothing (-1).
    std::vector<qlonglong> estimates;
    QObject::connect(vm.get(), &Convert::remainingTimeChanged, [&] {
        if (vm->remainingTime() >= 0)
            estimates.push_back(vm->remainingTime());
    });
    vm->start();
    EXPECT_EQ(vm->remainingTime(), -1);
    // The estimator publishes on its own timer, so two ticks may see the same
    // reports (equal estimates) and the rate window may swing; what must hold
    // is that a later estimate comes in below the first one.
    const auto fellBelowFirst = [&] {
        return estimates.size() >= 2 &&
               std::any_of(estimates.begin() + 1, estimates.end(), [&](qlonglong later) { return later < estimates[0]; });
    };
    ASSERT_TRUE(waitFor([&] { return fellBelowFirst() || vm->state() != Convert::ConvertState; }, 600000));
    EXPECT_TRUE(fellBelowFirst());
    ASSERT_EQ(vm->state(), Convert::ConvertState);
    EXPECT_GT(estimates[0], 0);
    vm->stop();
    EXPECT_EQ(vm->remainingTime(), -1);
}

TEST_F(RenderViewModel, CancelLeavesNoFileAndAnImmediateRestartCompletes)
{
    auto vm = model(editor());
    StateLog log(*vm);
    vm->start();
    const QString first = vm->outputPath();
    vm->stop();
    EXPECT_EQ(vm->state(), Convert::StopState);
    // The first run's finish (cancelled) is still queued when the second starts.
    vm->start();
    const QString second = vm->outputPath();
    ASSERT_TRUE(waitFor([&] { return vm->state() != Convert::ConvertState; }));
    EXPECT_EQ(vm->state(), Convert::DoneState);
    EXPECT_FALSE(QFileInfo::exists(first == second ? QString() : first));
    EXPECT_TRUE(QFileInfo::exists(second));
    EXPECT_EQ(log.seen, (std::vector<Convert::State>{Convert::ConvertState, Convert::StopState,
                                                     Convert::ConvertState, Convert::StopState, Convert::DoneState}));
}

TEST_F(RenderViewModel, ResetFromAnyStateReadiesTheNextStart)
{
    const auto e = editor();
    e.settings->setOutputFolder(unmakeableFolder());
    auto vm = model(e);
    vm->start();
    ASSERT_EQ(vm->state(), Convert::ErrorState);
    QSignalSpy stateSignals(vm.get(), &Convert::stateChanged);
    QSignalSpy errorSignals(vm.get(), &Convert::errorChanged);
    vm->reset();
    EXPECT_EQ(vm->state(), Convert::StopState);
    EXPECT_EQ(vm->error(), Convert::FailedUnexpected);
    EXPECT_EQ(stateSignals.count(), 1);
    EXPECT_EQ(errorSignals.count(), 1);
}

TEST_F(RenderViewModel, DestroyedMidRenderCancelsAndLeavesNoFile)
{
    const auto e = longEditor();
    auto vm = model(e);
    const QString firstPhoto = vm->photoId();
    vm->start();
    const QString path = vm->outputPath();
    ASSERT_TRUE(waitFor([&] { return vm->progress() > 0 || vm->state() != Convert::ConvertState; }));
    EXPECT_EQ(vm->state(), Convert::ConvertState);
    // A frame of the render is shown under a fresh id.
    EXPECT_NE(vm->photoId(), firstPhoto);
    EXPECT_TRUE(e.provider->containsPixmap(vm->photoId()));
    vm.reset();
    EXPECT_FALSE(QFileInfo::exists(path));
    // Nor the render's hidden working file.
    EXPECT_EQ(QDir(e.settings->outputFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A photo deleted after it was added stops Make before anything runs: the
// error names it, the grid marks its slide (and only it), nothing is
// created or sent. With the photo back the next start renders.
TEST_F(RenderViewModel, AMissingPhotoFailsTheStartNamingItAndMarksItsSlide)
{
    const auto e = editor();
    const QString gone = photo(1);
    ASSERT_TRUE(QFile::remove(gone));
    std::vector<QString> order; // outlives the model's last signals
    auto vm = model(e);
    QObject::connect(vm.get(), &Convert::stateChanged, [&] { order.push_back("state"); });
    QObject::connect(vm.get(), &Convert::errorChanged, [&] { order.push_back("error"); });
    vm->start();
    EXPECT_EQ(vm->state(), Convert::ErrorState);
    EXPECT_EQ(vm->error(), Convert::FailedReadPhoto);
    EXPECT_EQ(vm->failedPhoto(), gone);
    EXPECT_EQ(order, (std::vector<QString>{"state", "error"}));
    EXPECT_TRUE(vm->outputPath().isEmpty());
    EXPECT_TRUE(events.empty());
    std::vector<bool> missing;
    for (const auto& item : *e.storyboard->slideList())
        missing.push_back(qobject_cast<ViewModel::Slide*>(item.data())->missing());
    EXPECT_EQ(missing, (std::vector<bool>{false, true, false}));

    vm->reset();
    EXPECT_TRUE(vm->failedPhoto().isEmpty());
    EXPECT_EQ(photo(1), gone);   // made again
    vm->start();
    EXPECT_EQ(vm->state(), Convert::ConvertState);
    EXPECT_FALSE(qobject_cast<ViewModel::Slide*>(e.storyboard->slideList()->at(1).data())->missing());
    ASSERT_TRUE(waitFor([&] { return vm->state() != Convert::ConvertState; }));
    EXPECT_EQ(vm->state(), Convert::DoneState);
}

// A photo that is there but can no longer be read (overwritten since it was
// added) ends the render when it is reached: the render's error names it
// and no file is left, neither the video nor its working file.
TEST_F(RenderViewModel, APhotoThatCannotBeReadEndsTheRenderNamingItAndLeavesNoFile)
{
    const auto e = editor();
    const QString broken = photo(2);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("not a photo any more");
    file.close();
    auto vm = model(e);
    vm->start();
    ASSERT_EQ(vm->state(), Convert::ConvertState);
    ASSERT_TRUE(waitFor([&] { return vm->state() != Convert::ConvertState; }));
    EXPECT_EQ(vm->state(), Convert::ErrorState);
    EXPECT_EQ(vm->error(), Convert::FailedReadPhoto);
    EXPECT_EQ(vm->failedPhoto(), broken);
    EXPECT_FALSE(QFileInfo::exists(vm->outputPath()));
    EXPECT_EQ(QDir(e.settings->outputFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
