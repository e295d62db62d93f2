#pragma once
// Base::Progress: turns a stream of progress values into what a progress
// display shows: percent complete, speed, running time and remaining time.
//
// Running time counts only while started (a paused render does not age the
// estimate), and after a restart sampling starts again at the first value
// that arrives. The rates of the last 20 value increases are averaged;
// speed, elapsed and remaining time are published every update interval.
#include "Base/SignalArgs.h"

#include <QObject>
#include <QQueue>
#include <QTimer>

#include <functional>

namespace Base {

class Progress : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 beginValue READ beginValue)
    Q_PROPERTY(qint64 endValue READ endValue)
    Q_PROPERTY(qint64 value READ value WRITE setValue)
    Q_PROPERTY(int completeness READ completeness NOTIFY completenessChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(qint64 elapsedTime READ elapsedTime NOTIFY elapsedTimeChanged)
    Q_PROPERTY(qint64 remainingTime READ remainingTime NOTIFY remainingTimeChanged)
public:
    // A monotonic clock in milliseconds; tests give their own.
    using Clock = std::function<qint64()>;

    Progress(qint64 beginValue, qint64 endValue, int updateInterval, qint64 minimumStep,
             QObject* parent = nullptr, Clock clock = {});

    Q_INVOKABLE bool start();
    Q_INVOKABLE bool stop();
    // Back to the starting state (stopped, no samples, remaining time unknown).
    // Emits nothing.
    Q_INVOKABLE void reset();
    bool isRunning() const;

    // Values outside [beginValue, endValue] are ignored.
    void setValue(quint64 value);
    qint64 value() const;
    qint64 beginValue() const;
    qint64 endValue() const;

    int completeness() const;
    // Value units per second times 8 (for bytes: bits per second); 0 while
    // stopped.
    double speed() const;
    // Running time in milliseconds.
    qint64 elapsedTime() const;
    // Milliseconds, or -1 while unknown.
    qint64 remainingTime() const;

signals:
    void completenessChanged(const Base::PropertyChangedSignalArgs& args);
    void speedChanged(const Base::PropertyChangedSignalArgs& args);
    void elapsedTimeChanged(const Base::PropertyChangedSignalArgs& args);
    void remainingTimeChanged(const Base::PropertyChangedSignalArgs& args);

protected slots:
    void update();

private:
    qint64 now() const;

    const qint64 beginValue_;
    const qint64 endValue_;
    const qint64 minimumStep_;
    const int updateInterval_;
    Clock clock_;
    qint64 value_;
    qint64 lastSampleValue_;
    qint64 lastSampleTime_ = 0;
    qint64 lastUpdateTime_ = 0;
    double speed_ = 0.0;
    qint64 remainingTime_ = -1;
    qint64 elapsedBase_ = 0;
    qint64 startedAt_ = 0; // clock reading at start()
    bool rebasePending_ = false; // stopped since the last sample: the next value starts a new one
    QQueue<double> samples_;
    QTimer timer_;
};

} // namespace Base
