/*
 * Sets FFmpeg's log level at load and converts channel layouts between the SDK's 64-bit mask and
 * FFmpeg's AVChannelLayout.
 */
#include "ffmpeg/ORVFFUtils.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace orvane::media {

bool InitializeFFMPEG::initialized = false;

InitializeFFMPEG::InitializeFFMPEG()
{
    // Static initialisation runs on one thread, so the flag needs no lock.
    if (initialized)
        return;
    av_log_set_level(AV_LOG_INFO);
    initialized = true;
}

AVChannelLayout orv_av_channel_layout(int64_t mask, int channels)
{
    AVChannelLayout layout{};
    // A zero mask, or one FFmpeg rejects, falls back to the default layout for the channel count,
    // such as stereo for 2.
    if (mask == 0 || av_channel_layout_from_mask(&layout, static_cast<uint64_t>(mask)) < 0)
        av_channel_layout_default(&layout, channels);
    return layout;
}

int64_t orv_channel_mask(const AVChannelLayout& layout)
{
    return layout.order == AV_CHANNEL_ORDER_NATIVE ? static_cast<int64_t>(layout.u.mask) : 0;
}

} // namespace orvane::media
