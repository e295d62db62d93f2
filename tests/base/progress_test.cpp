#include "Base/Progress.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using Base::Progress;

namespace {

// A progress estimator on a hand-moved clock; update() is run by hand too
// (the periodic timer never fires: no event loop runs in these tests).
struct QtBaseProgress : testing::Test {
    qint64 clock = 0;
    std::unique_ptr<Progress> progress;

    void make(qint64 begin, qint64 end, qint64 minimumStep)
    {
        progress = std::make_unique<Progress>(begin, end, 2000, minimumStep, nullptr, [this] { return clock; });
    }
    void runUpdate() { QMetaObject::invokeMethod(progress.get(), "update", Qt::DirectConnection); }
    void valueAt(qint64 time, quint64 value)
    {
        clock = time;
        progress->setValue(value);
    }
};

} // namespace

TEST_F(QtBaseProgress, CompletenessFollowsValuesInsideTheRange)
{
    make(0, 100, 0);
    QSignalSpy changed(progress.get(), &Progress::completenessChanged);
    progress->setValue(50);
    EXPECT_EQ(progress->completeness(), 50);
    progress->setValue(50);
    EXPECT_EQ(changed.size(), 2) << "every accepted value is announced";
    const auto args = changed[0][0].value<Base::PropertyChangedSignalArgs>();
    EXPECT_EQ(args.property(), "completeness");
    EXPECT_EQ(args.value(), QVariant(50));
    EXPECT_FALSE(args.oldValue().isValid());

    progress->setValue(101);
    EXPECT_EQ(progress->value(), 50);
    EXPECT_EQ(changed.size(), 2) << "out of range: ignored entirely";

    make(7, 7, 0);
    progress->setValue(7);
    EXPECT_EQ(progress->completeness(), 0);

    make(1000, 2000, 0);
    progress->setValue(999);
    progress->setValue(1333);
    EXPECT_EQ(progress->completeness(), 33);
}

TEST_F(QtBaseProgress, EstimatesFromTheMeanRateOfRecentIncreases)
{
    make(0, 100, 0);
    ASSERT_TRUE(progress->start());
    valueAt(1000, 10); // 0.01 per ms
    valueAt(2000, 30); // 0.02 per ms
    QSignalSpy speed(progress.get(), &Progress::speedChanged);
    QSignalSpy elapsed(progress.get(), &Progress::elapsedTimeChanged);
    QSignalSpy remaining(progress.get(), &Progress::remainingTimeChanged);
    runUpdate();
    EXPECT_EQ(progress->remainingTime(), 4666); // (100 - 30) / 0.015
    EXPECT_DOUBLE_EQ(progress->speed(), 120.0); // 0.015 * 8 * 1000
    EXPECT_EQ(progress->elapsedTime(), 2000);
    ASSERT_EQ(speed.size(), 1);
    ASSERT_EQ(elapsed.size(), 1);
    ASSERT_EQ(remaining.size(), 1);
    EXPECT_EQ(remaining[0][0].value<Base::PropertyChangedSignalArgs>().value(), QVariant(qint64(4666)));
    EXPECT_EQ(elapsed[0][0].value<Base::PropertyChangedSignalArgs>().property(), "elapsedTime");
}

TEST_F(QtBaseProgress, SmallStepsWaitForTheMinimumStep)
{
    make(0, 1000, 5);
    progress->start();
    valueAt(1000, 3); // below the minimum step: no sample
    runUpdate();
    EXPECT_EQ(progress->remainingTime(), -1);
    valueAt(2000, 20); // measured from value 0 at time 0: 0.01 per ms
    runUpdate();
    EXPECT_EQ(progress->remainingTime(), 98000);
}

TEST_F(QtBaseProgress, KeepsOnlyTheLatestTwentyRates)
{
    make(0, 1000000, 0);
    progress->start();
    valueAt(1000, 1000); // a fast first sample: 1 per ms
    qint64 value = 1000;
    for (int i = 2; i <= 21; ++i) // twenty slow ones: 0.1 per ms
        valueAt(i * 1000, quint64(value += 100));
    runUpdate();
    EXPECT_DOUBLE_EQ(progress->speed(), 0.1 * 8 * 1000) << "the first sample has been pushed out";
}

TEST_F(QtBaseProgress, StalledSourceMakesTheEstimateUnknown)
{
    make(0, 100, 0);
    progress->start();
    valueAt(1000, 10);
    clock = 21001;
    runUpdate();
    EXPECT_EQ(progress->speed(), 0.0);
    EXPECT_EQ(progress->remainingTime(), -1);
    valueAt(22001, 20);
    runUpdate();
    EXPECT_GT(progress->remainingTime(), 0);
}

TEST_F(QtBaseProgress, StoppedTimeDoesNotCount)
{
    make(0, 100, 0);
    progress->start();
    clock = 1000;
    ASSERT_TRUE(progress->stop());
    EXPECT_FALSE(progress->stop());
    clock = 60000;
    EXPECT_EQ(progress->elapsedTime(), 1000);
    progress->setValue(40); // moves the value, adds no sample
    EXPECT_EQ(progress->completeness(), 40);
    runUpdate();
    EXPECT_EQ(progress->speed(), 0.0);
    EXPECT_EQ(progress->remainingTime(), -1);

    ASSERT_TRUE(progress->start());
    EXPECT_FALSE(progress->start());
    clock = 62000;
    EXPECT_EQ(progress->elapsedTime(), 3000);
    valueAt(62000, 60); // the first value after the restart starts the next sample
    runUpdate();
    EXPECT_EQ(progress->remainingTime(), -1);
    valueAt(64000, 80); // 20 over 2000 ms of running time
    runUpdate();
    EXPECT_EQ(progress->remainingTime(), 2000);
}

// A render reports every half percent of work, truncated to whole percents,
// at one percent per second. After a pause the first report comes at once
// (frames rendered ahead while paused, a report the render owed) and may
// carry one more percent: taken as a rate over the few milliseconds since
// the resume it made "1 second left" out of a minute. Each estimate after
// the resume stays within 25 % of the work truly left.
TEST_F(QtBaseProgress, TheEstimateAfterAResumeFollowsTheWorkLeft)
{
    make(0, 100, 0);
    progress->start();
    qint64 running = 0; // ms of work done, 100 000 in all
    const auto report = [&] {
        valueAt(clock, quint64(running / 1000));
    };
    for (; running < 40500; running += 500) {
        clock += 500;
        report();
    }
    ASSERT_TRUE(progress->stop());
    clock += 30000;
    ASSERT_TRUE(progress->start());
    clock += 5;
    running = 41000; // the burst: one more percent 5 ms after the resume
    report();
    for (int i = 0; i < 40; ++i) {
        clock += 500;
        running += 500;
        report();
        runUpdate();
        const double left = 100000.0 - running;
        EXPECT_NEAR(double(progress->remainingTime()), left, 0.25 * left) << "at " << running << " ms of work";
    }
}

TEST_F(QtBaseProgress, ValueGoingDownIsNoHugeStep)
{
    make(0, 100, 0);
    progress->start();
    valueAt(1000, 50);
    valueAt(2000, 20); // a restarted pass
    EXPECT_EQ(progress->completeness(), 20);
    valueAt(3000, 30); // 0.01 per ms from the drop
    runUpdate();
    EXPECT_GT(progress->speed(), 0.0);
    EXPECT_LT(progress->speed(), 400.0 + 1e-9) << "mean of 0.05 and 0.01 per ms at most";
    EXPECT_EQ(progress->remainingTime(), 2333); // 70 / 0.03
}

TEST_F(QtBaseProgress, ResetLeavesTheRemainingTimeUnknown)
{
    make(0, 100, 0);
    progress->start();
    valueAt(1000, 50);
    runUpdate();
    ASSERT_EQ(progress->remainingTime(), 1000);
    QSignalSpy remaining(progress.get(), &Progress::remainingTimeChanged);
    progress->reset();
    EXPECT_EQ(remaining.size(), 0) << "reset emits nothing";
    EXPECT_FALSE(progress->isRunning());
    EXPECT_EQ(progress->remainingTime(), -1);
    EXPECT_EQ(progress->value(), 0);
    EXPECT_EQ(progress->elapsedTime(), 0);
    EXPECT_EQ(progress->speed(), 0.0);
}

TEST(QtBaseProgressTimer, PublishesEveryUpdateIntervalWhileRunning)
{
    Progress progress(0, 100, 1, 0);
    QSignalSpy published(&progress, &Progress::remainingTimeChanged);
    ASSERT_TRUE(progress.start());
    EXPECT_TRUE(published.wait(30000));
    progress.stop();
    published.clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(published.isEmpty()) << "nothing is published while stopped";
}
