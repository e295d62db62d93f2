#pragma once
// FFmpeg start-up and the crossings between the SDK's values and FFmpeg's.

#include "ffmpeg/av_owners.h"

#include <cstdint>

namespace orvane::media {

// Sets FFmpeg's log level to AV_LOG_INFO once per process. The library holds
// one static object (below), so the level is set when the library loads and
// no caller has to remember it; later objects change nothing, so a level the
// application set afterwards stays. FFmpeg 5.1 needs no registration and no
// lock manager.
class InitializeFFMPEG {
public:
    InitializeFFMPEG();
    static bool initialized;
};

inline const InitializeFFMPEG initializeFFMPEG;

// FFmpeg's layout for the SDK's 64-bit channel mask. A mask of 0 gives
// FFmpeg's default layout for the channel count. The result has
// nb_channels != channels when the mask names another count; callers reject
// that, since FFmpeg would read or write the wrong number of planes.
AVChannelLayout orv_av_channel_layout(int64_t mask, int channels);

// The SDK's mask of an FFmpeg layout: its mask for a native-order layout,
// 0 for an unspecified or custom one.
int64_t orv_channel_mask(const AVChannelLayout& layout);

} // namespace orvane::media
