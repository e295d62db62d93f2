#pragma once
// The keys of media_settings that the encoders, the muxer and the render's
// output presets read, written once: every caller names the constant.
//
//     auto s = media_settings::create<int>(keys::kWidth, 1280);
//     s->set_param<double>(keys::kVideoFrameRate, 25);

namespace orvane::media::keys {

// Encoders and muxer.
inline constexpr char kVideoCodec[] = "video-codec";            // an FFmpeg encoder name, "libx264"
inline constexpr char kAudioCodec[] = "audio-codec";            // "aac", "libmp3lame", "mp2"
inline constexpr char kAudioBitrate[] = "audio-bitrate";        // bit/s; empty: the codec's default
inline constexpr char kWidth[] = "width";                       // pixels of the encoded picture
inline constexpr char kHeight[] = "height";
inline constexpr char kVideoFrameRate[] = "video-frame-rate";   // frames per second
inline constexpr char kVideoPixelFormat[] = "video-pixfmt";     // an FFmpeg pixel format name
inline constexpr char kPictureQuality[] = "picture_quality";    // a fixed quantiser scale; 0: none
inline constexpr char kMediaFormat[] = "media-format";          // the muxer, "ffmpeg/<container>"

// FFmpeg options of the video encoder: "ffmpeg/video/<option>[<type>]".
inline constexpr char kFFmpegVideoThreads[] = "ffmpeg/video/threads[int]";
inline constexpr char kFFmpegVideoCrf[] = "ffmpeg/video/crf[float]";
inline constexpr char kFFmpegVideoProfile[] = "ffmpeg/video/profile[str]";
inline constexpr char kFFmpegVideoLevel[] = "ffmpeg/video/level[str]";
inline constexpr char kFFmpegVideoFlags[] = "ffmpeg/video/flags[int]";
inline constexpr char kFFmpegVideoPreset[] = "ffmpeg/video/preset[str]";

} // namespace orvane::media::keys
