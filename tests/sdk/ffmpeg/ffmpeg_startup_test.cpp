#include "ffmpeg/ORVFFUtils.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace media = orvane::media;

TEST(FFmpegStartup, RunsOnceBeforeMain)
{
    EXPECT_TRUE(media::InitializeFFMPEG::initialized);
    // The level an application sets later stays.
    av_log_set_level(AV_LOG_ERROR);
    media::InitializeFFMPEG again;
    EXPECT_EQ(av_log_get_level(), AV_LOG_ERROR);
    av_log_set_level(AV_LOG_INFO);
}

TEST(FFmpegChannelLayout, MasksCrossBothWays)
{
    AVChannelLayout stereo = media::orv_av_channel_layout(3, 2);
    EXPECT_EQ(stereo.nb_channels, 2);
    EXPECT_EQ(media::orv_channel_mask(stereo), 3);

    // No mask: FFmpeg's default for the count (5.1 with back speakers for six).
    AVChannelLayout six = media::orv_av_channel_layout(0, 6);
    EXPECT_EQ(six.nb_channels, 6);
    EXPECT_EQ(media::orv_channel_mask(six), static_cast<int64_t>(AV_CH_LAYOUT_5POINT1_BACK));

    AVChannelLayout unspec{};
    av_channel_layout_default(&unspec, 0);
    EXPECT_EQ(media::orv_channel_mask(unspec), 0);
}
