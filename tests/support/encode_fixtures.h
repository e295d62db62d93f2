/*
 * Builds the inputs for the encoder and muxer tests: a synthetic YUV 4:2:0 picture wrapped as
 * video data, a timed wrapper that pairs any data with a duration and a position, and video
 * settings carrying the codec, size and frame rate.
 */
#pragma once
// Frames, sample blocks and settings for the encoder and muxer tests.

#include "ffmpeg/ORVFFVideoData.h"
#include "orvane/media/audio_data.h"
#include "orvane/media/audio_format.h"
#include "orvane/media/media_settings.h"
#include "orvane/media/media_source.h"

#include <boost/make_shared.hpp>

#include <cstring>
#include <string>

namespace framory::test {

// A YUV 4:2:0 frame whose luma is a gradient moving with `index`.
inline orvane::media::video_data_ptr yuvFrame(int width, int height, int index)
{
    auto picture = orvane::media::orv_create_picture(AV_PIX_FMT_YUV420P, width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->data[0][y * picture->linesize[0] + x] = static_cast<uint8_t>(x * 2 + y + index * 4);
    // The chroma planes have half the rows in 4:2:0, so linesize times height/2 bytes fill each
    // plane, for example 240 rows for a 480-line frame.
    std::memset(picture->data[1], 100, static_cast<size_t>(picture->linesize[1] * height / 2));
    std::memset(picture->data[2], 150, static_cast<size_t>(picture->linesize[2] * height / 2));
    return boost::make_shared<orvane::media::ff_video_data>(picture, width, height, AV_PIX_FMT_YUV420P);
}

template <typename Data>
boost::shared_ptr<const orvane::media::media_data_timed<Data>> timed(const boost::shared_ptr<Data>& data,
                                                                      double duration, double position)
{
    return boost::make_shared<orvane::media::media_data_timed<Data>>(
        orvane::media::media_data_timed<Data>{data, duration, position});
}

inline orvane::media_settings::ptr videoSettings(const std::string& codec, int width, int height, double fps)
{
    // Each set_param returns a pointer on which the next call is made, so all three parameters
    // land on the same settings object.
    auto s = orvane::media_settings::create("video-codec", codec);
    s->set_param("width", width)->set_param("height", height)->set_param("video-frame-rate", fps);
    return s;
}

} // namespace framory::test
