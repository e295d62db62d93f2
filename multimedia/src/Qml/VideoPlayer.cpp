// Multimedia::Qml::VideoPlayer
#include "Multimedia/Qml/VideoPlayer.h"

#include "Multimedia/Qml/FrameSelection.h"
#include "Multimedia/Qml/VideoSurface.h"

#include "orvane/media/video_format.h"

#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace Multimedia::Qml {
namespace {
constexpr int kFrameInterval = 25;   // ms between frame checks while playing
}

VideoPlayer::VideoPlayer()
{
    connect(this, qOverload<qlonglong, bool>(&AudioPlayer::timeChanged), this, &VideoPlayer::onTimeChanged);
    connect(this, &Player::stateChanged, this, &VideoPlayer::onStateChanged);
}

VideoPlayer::~VideoPlayer()
{
    resetSource({});
    resetSurface(nullptr);
}

float VideoPlayer::aspect() const
{
    if (!videoSource_)
        return float(16.0 / 9.0);
    const auto format = videoSource_->video()->get_video_format();
    return float(double(format->get_width()) / format->get_height());
}

void VideoPlayer::resetSource(boost::shared_ptr<orvane::media::av_source> source)
{
    if (source && source == videoSource_)
        return;
    updateVideo(true);
    videoSource_ = (source && source->video()) ? source : nullptr;
    changingSource_ = true;
    AudioPlayer::resetSource(std::move(source));
    changingSource_ = false;
    emit aspectChanged(aspect());
}

void VideoPlayer::resetSurface(VideoSurface* surface)
{
    surface_ = surface;
}

void VideoPlayer::onTimeChanged(qlonglong, bool isDeep)
{
    if (!isDeep)
        return;   // while playing, frames follow the frame timer
    updateVideo(true);
    if (state() == PauseState)
        updateVideo(false);
}

void VideoPlayer::onStateChanged(Multimedia::Player::State value)
{
    switch (value) {
    case StopState:
        stopFrameTimer();
        updateVideo(true);
        break;
    case PauseState:
        stopFrameTimer();
        if (!changingSource_)
            updateVideo(false);
        break;
    case PlayState:
        if (videoSource_ && frameTimer_ == -1)
            frameTimer_ = startTimer(kFrameInterval, Qt::CoarseTimer);
        break;
    }
}

void VideoPlayer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == frameTimer_)
        updateVideo(false);
    AudioPlayer::timerEvent(event);
}

void VideoPlayer::sourceEnded()
{
    // The frame timer may not have come round since the clock passed the
    // last frame's time: the picture the source ends on is shown now.
    showFrameAt(double(maxTime()));
}

void VideoPlayer::updateVideo(bool clear)
{
    if (clear) {
        frame_.reset();
        if (surface_)
            surface_->resetVideoData({});
        return;
    }
    showFrameAt(double(time()));
}

void VideoPlayer::showFrameAt(double clock)
{
    if (!videoSource_ || !surface_)
        return;
    // A clock played to the end stands at it: that instant is the last frame's.
    clock = std::min(clock, std::nextafter(double(maxTime()), 0.0));
    try {
        if (advanceFrame(frame_, *videoSource_->video(), clock))
            surface_->resetVideoData(frame_ ? frame_->data : nullptr);
    } catch (...) {
        // A renderer that failed (logged where it failed) has no more
        // frames: the picture shown stays, and no exception reaches Qt's
        // event loop.
        frame_.reset();
        stopFrameTimer();
    }
}

void VideoPlayer::stopFrameTimer()
{
    if (frameTimer_ == -1)
        return;
    killTimer(frameTimer_);
    frameTimer_ = -1;
}

} // namespace Multimedia::Qml
