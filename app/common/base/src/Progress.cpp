// Base::Progress
#include "Base/Progress.h"

#include <chrono>
#include <cmath>
#include <numeric>

namespace Base {

namespace {

// Rate samples kept; once 20 are held the oldest is dropped, so the estimate is the mean of the
// last 20 step rates.
constexpr int maxSamples = 20;
// Without a new value for this long the source has stalled: no estimate.
constexpr qint64 stallMs = 20000;

// Default clock: milliseconds of a monotonic clock. Only differences between readings are used, so
// its epoch does not matter.
qint64 steadyMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

// A null clock falls back to steadyMs; any other callable that returns milliseconds replaces it.
// The timer's timeout drives update(), so estimates refresh only while the timer runs.
Progress::Progress(qint64 beginValue, qint64 endValue, int updateInterval, qint64 minimumStep,
                   QObject* parent, Clock clock)
    : QObject(parent), beginValue_(beginValue), endValue_(endValue), minimumStep_(minimumStep),
      updateInterval_(updateInterval), clock_(clock ? std::move(clock) : Clock(steadyMs)),
      value_(beginValue), lastSampleValue_(beginValue)
{
    connect(&timer_, &QTimer::timeout, this, &Progress::update);
}

// Returns false when already running. The sample baseline moves to the current value at the time
// gathered so far, so time spent stopped never enters a rate.
bool Progress::start()
{
    if (isRunning())
        return false;
    lastSampleValue_ = value_;
    lastSampleTime_ = lastUpdateTime_ = elapsedBase_;
    startedAt_ = clock_();
    timer_.start(updateInterval_);
    return true;
}

// now() is read before the timer stops, because now() counts the current span only while the timer
// is active; in the other order the span just ended would be lost.
bool Progress::stop()
{
    if (!isRunning())
        return false;
    elapsedBase_ = now();
    timer_.stop();
    // What arrives first after a restart comes in a burst (work done ahead
    // while stopped, a report the source owed): measured from the restart it
    // would look like a huge rate. It only sets where the next sample starts.
    rebasePending_ = true;
    return true;
}

// Returns to beginValue with zero elapsed time and no estimate, and also stops the timer.
void Progress::reset()
{
    value_ = lastSampleValue_ = beginValue_;
    elapsedBase_ = lastUpdateTime_ = lastSampleTime_ = 0;
    remainingTime_ = -1;
    speed_ = 0.0;
    samples_.clear();
    rebasePending_ = false;
    timer_.stop();
}

bool Progress::isRunning() const
{
    return timer_.isActive();
}

// Elapsed milliseconds over all running spans. For example, 5000 ms run before a stop plus a
// restart 2000 ms ago gives 7000.
qint64 Progress::now() const
{
    return elapsedBase_ + (isRunning() ? clock_() - startedAt_ : 0);
}

// Values outside [beginValue, endValue] are ignored and emit nothing. Accepted values are stored
// even while stopped, but rate samples are taken only while running.
void Progress::setValue(quint64 value)
{
    if (value < quint64(beginValue_) || value > quint64(endValue_))
        return;
    const qint64 time = now();
    const qint64 newValue = qint64(value);
    value_ = newValue;
    lastUpdateTime_ = time;
    if (isRunning()) {
        if (rebasePending_ || newValue < lastSampleValue_) {
            // The first value after a restart, or one that went back (a
            // restarted pass): measure from here on.
            lastSampleValue_ = newValue;
            lastSampleTime_ = time;
            rebasePending_ = false;
        } else if (newValue - lastSampleValue_ >= minimumStep_ && time != lastSampleTime_) {
            if (samples_.size() >= maxSamples)
                samples_.dequeue();
            // The rate is in units per millisecond.
            samples_.enqueue(double(newValue - lastSampleValue_) / double(time - lastSampleTime_));
            lastSampleValue_ = newValue;
            lastSampleTime_ = time;
        }
    }
    emit completenessChanged(
        PropertyChangedSignalArgs(this, QStringLiteral("completeness"), completeness(), QVariant()));
}

qint64 Progress::value() const
{
    return value_;
}

qint64 Progress::beginValue() const
{
    return beginValue_;
}

qint64 Progress::endValue() const
{
    return endValue_;
}

// Whole percent, cut down. For begin 0, end 3 and value 2: 200 / 3 gives 66. Equal bounds give 0.
int Progress::completeness() const
{
    if (beginValue_ == endValue_)
        return 0;
    return int((value_ - beginValue_) * 100 / (endValue_ - beginValue_));
}

double Progress::speed() const
{
    if (!isRunning() || speed_ < 0.0)
        return 0.0;
    return speed_;
}

qint64 Progress::elapsedTime() const
{
    return now();
}

qint64 Progress::remainingTime() const
{
    return remainingTime_;
}

// Runs on each timer tick. There is no estimate while stopped, after 20 s without a new value, or
// before the first sample.
void Progress::update()
{
    const qint64 time = now();
    if (!isRunning() || time - lastUpdateTime_ > stallMs || samples_.isEmpty()) {
        speed_ = 0.0;
        remainingTime_ = -1;
    } else {
        const double mean = std::accumulate(samples_.begin(), samples_.end(), 0.0) / samples_.size();
        // Remaining milliseconds are the units left divided by the mean rate: 500 left at 0.25 per
        // ms gives 2000. A mean that is about zero gives -1.
        remainingTime_ = std::abs(mean) <= 1e-12 ? -1 : qint64((endValue_ - value_) / mean);
        // The mean is multiplied by 1000 to give a rate per second, then by 8: 0.25 per ms gives
        // 2000.
        speed_ = mean * 8 * 1000;
    }
    // speed() is emitted rather than speed_, so the value reads 0 when the timer is not running.
    emit speedChanged(PropertyChangedSignalArgs(this, QStringLiteral("speed"), speed(), QVariant()));
    emit elapsedTimeChanged(
        PropertyChangedSignalArgs(this, QStringLiteral("elapsedTime"), time, QVariant()));
    emit remainingTimeChanged(
        PropertyChangedSignalArgs(this, QStringLiteral("remainingTime"), remainingTime_, QVariant()));
}

} // namespace Base
