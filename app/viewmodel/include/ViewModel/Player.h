#pragma once
// ViewModel::Player: the preview. It points the preview player at the
// slideshow's renderable source and tunes the slideshow for preview: frames
// at most 480 lines high (the height the panel shows), 25 per second, with
// the read-ahead renderer on while the panel is open.
//
//     ViewModel::Player preview(slideshow);
//     preview.setSurface(surface);   // the panel's VideoSurface
//     preview.initialize();          // when the panel opens
//     preview.deinitialize();        // when it closes
#include "Multimedia/Qml/VideoPlayer.h"
#include "Multimedia/Qml/VideoSurface.h"

#include <boost/shared_ptr.hpp>

#include <QObject>
#include <QPointer>

namespace orvane::media::slideshow2 {
class slideshow;
}

namespace ViewModel {

class Player : public QObject {
    Q_OBJECT
    Q_PROPERTY(Multimedia::Qml::VideoPlayer* player READ player CONSTANT)
    Q_PROPERTY(Multimedia::Qml::VideoSurface* surface READ surface WRITE setSurface NOTIFY surfaceChanged)
    Q_PROPERTY(int surfaceHeight READ surfaceHeight WRITE setSurfaceHeight NOTIFY surfaceHeightChanged)
public:
    // Applies a frame height of 480 to the slideshow at once.
    explicit Player(const boost::shared_ptr<orvane::media::slideshow2::slideshow>& slideshow);
    ~Player() override;

    Multimedia::Qml::VideoPlayer* player() { return &player_; }

    Multimedia::Qml::VideoSurface* surface() const { return surface_; }
    // Not owned; null detaches the surface from the player.
    void setSurface(Multimedia::Qml::VideoSurface* surface);

    int surfaceHeight() const { return surfaceHeight_; }
    // The shown height, capped at 480 lines, becomes the slideshow's frame
    // height; the same height again applies nothing.
    void setSurfaceHeight(int height);

    // The panel opened: preview settings, read-ahead on, the player on the
    // slideshow's source from its start (paused, or stopped without sound or
    // output device).
    Q_INVOKABLE void initialize();
    // The panel closed: the player stopped at 0 without a source, read-ahead off.
    Q_INVOKABLE void deinitialize();

signals:
    void surfaceChanged();
    void surfaceHeightChanged();

private:
    void applyPreviewSettings(bool withFrameRate);

    boost::shared_ptr<orvane::media::slideshow2::slideshow> slideshow_;
    Multimedia::Qml::VideoPlayer player_;
    QPointer<Multimedia::Qml::VideoSurface> surface_;
    int surfaceHeight_ = -1;
};

} // namespace ViewModel
