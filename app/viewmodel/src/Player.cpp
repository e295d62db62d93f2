// ViewModel::Player
#include "ViewModel/Player.h"

#include "orvane/media/media_settings.h"
#include "orvane/media/media_source.h"
#include "orvane/slideshow2/settings_keys.h"
#include "orvane/slideshow2/slideshow.h"

#include <algorithm>

namespace ViewModel {
namespace {
constexpr int kMaxFrameHeight = 480;   // lines; the panel never shows more
constexpr double kFrameRate = 25.0;    // frames per second
} // namespace

Player::Player(const boost::shared_ptr<orvane::media::slideshow2::slideshow>& slideshow) : slideshow_(slideshow)
{
    // Sends the 480-line preview height to the slideshow during construction, through the same
    // clamp and equality check that later calls use.
    setSurfaceHeight(kMaxFrameHeight);
}

Player::~Player() = default;

void Player::setSurface(Multimedia::Qml::VideoSurface* surface)
{
    if (surface == surface_)
        return;
    surface_ = surface;
    player_.resetSurface(surface);
    emit surfaceChanged();
}

void Player::setSurfaceHeight(int height)
{
    // Heights above 480 are cut to 480, so asking for 1080 stores and applies 480; smaller heights
    // pass through unchanged.
    height = std::min(height, kMaxFrameHeight);
    if (height == surfaceHeight_)
        return;
    surfaceHeight_ = height;
    // Only the height goes to the engine here; the frame rate is sent only by initialize.
    applyPreviewSettings(false);
    emit surfaceHeightChanged();
}

void Player::initialize()
{
    // The height too, every time: a render in between applied its preset's
    // 1080 or 2160 lines to the same slideshow.
    applyPreviewSettings(true);
    const boost::shared_ptr<orvane::media::av_source> source = slideshow_->get_slideshow_source();
    // Rewinds the source before output is enabled and before the player takes it, so playback
    // starts from the first frame.
    source->seek(0);
    slideshow_->output_enabled(true);
    player_.resetSource(source);
}

void Player::deinitialize()
{
    player_.pause();
    player_.setTime(0);
    // An empty source detaches the player before the slideshow's output is switched off.
    player_.resetSource({});
    slideshow_->output_enabled(false);
}

void Player::applyPreviewSettings(bool withFrameRate)
{
    namespace keys = orvane::media::slideshow2::keys;
    const auto settings = orvane::media_settings::create<int>(keys::kFrameHeight, surfaceHeight_);
    // With the frame rate, both values travel in the same settings object, so a single
    // apply_settings call carries them.
    if (withFrameRate)
        settings->set_param<double>(keys::kVideoFrameRate, kFrameRate);
    slideshow_->apply_settings(settings);
}

} // namespace ViewModel
