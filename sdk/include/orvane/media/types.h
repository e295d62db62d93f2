#pragma once
// Small value types shared by the media library. The numbers of the media,
// sample and pixel formats are FFmpeg's own, so they cross to FFmpeg unchanged.

#include <cstdint>

namespace orvane {

// Same layout as FFmpeg's AVRational: numerator, then denominator.
struct orv_rational_t {
    int32_t num;
    int32_t den;
};

inline bool operator==(const orv_rational_t& a, const orv_rational_t& b)
{
    return a.num == b.num && a.den == b.den;
}
inline bool operator!=(const orv_rational_t& a, const orv_rational_t& b) { return !(a == b); }

// Who owns the bytes handed to a packet or block.
enum orv_own_buffer_t : int32_t {
    orv_use_buffer = 0,   // the caller's bytes; never freed here
    orv_take_buffer = 1,  // taken over and freed here
    orv_copy_buffer = 2,  // copied into a buffer freed here
};

namespace media {

enum orv_media_type_t : int32_t {
    orv_media_type_unknown = -1,
    orv_media_type_video = 0,
    orv_media_type_audio = 1,
    orv_media_type_data = 2,
    orv_media_type_subtitle = 3,
    orv_media_type_attachment = 4,
};

enum orv_sample_format_t : int32_t {
    orv_sample_fmt_none = -1,
    orv_sample_fmt_u8 = 0,
    orv_sample_fmt_s16 = 1,
    orv_sample_fmt_s32 = 2,
    orv_sample_fmt_flt = 3,
    orv_sample_fmt_dbl = 4,
    orv_sample_fmt_u8p = 5,
    orv_sample_fmt_s16p = 6,
    orv_sample_fmt_s32p = 7,
    orv_sample_fmt_fltp = 8,
    orv_sample_fmt_dblp = 9,
};

// FFmpeg's pixel-format number (AV_PIX_FMT_YUV420P is 0, AV_PIX_FMT_RGB24 2).
using orv_pixel_format_t = int32_t;

} // namespace media
} // namespace orvane
