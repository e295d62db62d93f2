// The SDK's start-up: the second registrar of every encoder (whichever of the
// two runs first during static initialisation registers) and
// orvane_initialize.

#include "media/ORVEncoderFactory.h"
#include "media/ORVPPMFile.h"
#include "ffmpeg/ORVFFMPEGAudioEncoder.h"
#include "ffmpeg/ORVFFMPEGVideoEncoder.h"
#include "orvane/orvane_initialize.h"

#include <cstdlib>
#include <ctime>

namespace orvane {

namespace {
media::register_encoder<media::ppm_encoder_impl, media::video_encoder_factory> ppmRegistrar("ppm");
media::register_encoder<media::ffmpeg_video_encoder, media::video_encoder_factory> ffmpegVideoRegistrar("ffmpeg");
media::register_encoder<media::ffmpeg_audio_encoder, media::audio_encoder_factory> ffmpegAudioRegistrar("ffmpeg");
} // namespace

void orvane_initialize() { std::srand(static_cast<unsigned>(std::time(nullptr))); }

} // namespace orvane
