// The SDK's start-up: the registration of the FFmpeg encoders, the second
// registrar of the PPM encoder (whichever of the two runs first during static
// initialisation registers) and orvane_initialize.

#include "media/ORVEncoderFactory.h"
#include "media/ORVPPMFile.h"
#include "media/media_library.h"
#include "orvane/orvane_initialize.h"

#include <malloc.h>

#include <cstdlib>
#include <ctime>

namespace orvane {

namespace {
media::register_encoder<media::ppm_encoder_impl, media::video_encoder_factory> ppmRegistrar("ppm");
// The FFmpeg encoders live in the media library, loaded when the first one is made.
const bool ffmpegVideoRegistered = media::video_encoder_factory::get().register_encoder(
    "ffmpeg", [](const media::video_encoder_factory::settings_ptr& settings) {
        return media::the_media_library().create_video_encoder(settings);
    });
const bool ffmpegAudioRegistered = media::audio_encoder_factory::get().register_encoder(
    "ffmpeg", [](const media::audio_encoder_factory::settings_ptr& settings) {
        return media::the_media_library().create_audio_encoder(settings);
    });
} // namespace

void orvane_initialize()
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // glibc gives each thread that allocates an arena of its own, and every
    // arena keeps the high-water mark of its thread's transient buffers (a
    // photo's DCT coefficients, a download's body): an import's workers held
    // about 25 MiB more that way than with one arena. Small blocks stay in
    // each thread's own cache, so threads rarely wait on the shared one.
    mallopt(M_ARENA_MAX, 1);
}

} // namespace orvane
