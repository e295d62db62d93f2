#pragma once
// A media file as an av_source: its first video stream as packed RGB24
// frames 640 pixels wide (height in proportion), its first audio stream as
// 44100 Hz "S16" stereo. The preview player opens its alert sounds this way.
//
//     auto source = av_source_creator::create(path.c_str());
//     if (audio_source* audio = source->audio())
//         while (auto block = audio->read_audio(40)) play(block);
//
// Each read demuxes on the calling thread; one thread at a time reads. A
// frame's pixels are reused by the next read_video (duplicate to keep them).

#include "orvane/media/media_source.h"

namespace orvane::media {

class av_video_file : public av_source {
public:
    // Throws what opening the file, its decoders or converters throws; a
    // video stream without a picture width fails with errors::failure.
    explicit av_video_file(const char* path);
};

class av_source_creator {
public:
    // `path` is UTF-8.
    static boost::shared_ptr<av_source> create(const char* path);
};

} // namespace orvane::media
