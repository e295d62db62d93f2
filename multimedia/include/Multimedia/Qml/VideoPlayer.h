#pragma once
// Multimedia::Qml::VideoPlayer: the audio player with pictures. It reads the
// video stream of the same source and hands the surface the frame that
// matches the audio clock (see FrameSelection.h), every 25 ms while playing,
// and at once after a seek while paused.
//
//     player.resetSurface(surface);
//     player.resetSource(slideshowSource);   // paused on its first frame
//     player.play();
#include "Multimedia/AudioPlayer.h"

#include "orvane/media/media_source.h"

#include <QPointer>

namespace Multimedia::Qml {

class VideoSurface;

class VideoPlayer : public AudioPlayer {
    Q_OBJECT
    Q_PROPERTY(float aspect READ aspect NOTIFY aspectChanged)
public:
    VideoPlayer();
    ~VideoPlayer() override;

    // Width / height of the source's pictures; 16/9 without video.
    float aspect() const;

    // The source is kept for pictures only when it has a video stream.
    void resetSource(boost::shared_ptr<orvane::media::av_source> source) override;
    // Not owned; null detaches. Nothing is repainted.
    virtual void resetSurface(Multimedia::Qml::VideoSurface* surface);

signals:
    void aspectChanged(float value);

protected slots:
    void onTimeChanged(qlonglong value, bool isDeep);
    void onStateChanged(Multimedia::Player::State value);

protected:
    void timerEvent(QTimerEvent* event) override;
    void sourceEnded() override;

private:
    // clear: drop the frame and show black; otherwise show the frame for time().
    void updateVideo(bool clear);
    // Shows the frame whose time holds `clock`.
    void showFrameAt(double clock);
    void stopFrameTimer();

    boost::shared_ptr<orvane::media::av_source> videoSource_;
    orvane::media::video_data_timed_ptr frame_;
    QPointer<VideoSurface> surface_;   // not owned; empty once the view deleted it
    int frameTimer_ = -1;
    // While the audio side takes a new source, its state change shows no
    // frame: the position report that follows does, so the first frame is
    // not read and then dropped.
    bool changingSource_ = false;
};

} // namespace Multimedia::Qml
