#pragma once
// The SDK's code over FFmpeg and OpenCV lives in a library of its own,
// liborvane_media.so, loaded on demand (orvane/on_demand_library.h) the first
// time a file is probed or decoded, a picture converted, a video made or a
// face searched. Its entry, kMediaLibraryEntry, returns the table below; the
// SDK's creators call through it.

#include "orvane/on_demand_library.h"
#include "orvane/media/audio_buffer.h"
#include "orvane/media/audio_encoder.h"
#include "orvane/media/decoder.h"
#include "orvane/media/media_muxer.h"
#include "orvane/media/media_splitter.h"
#include "orvane/media/picture_convert.h"
#include "orvane/media/video_data.h"
#include "orvane/media/video_encoder.h"

#include <string>
#include <vector>

struct orvane_facedetect_context;

namespace orvane::media {

inline constexpr const char* kMediaLibraryFile = "liborvane_media.so";
inline constexpr const char* kMediaLibraryEntry = "orvane_media_library";

class media_library {
public:
    virtual ~media_library() = default;

    virtual media_splitter_ptr create_splitter(const char* path) const = 0;
    virtual media_splitter_ptr create_splitter(const InputStreamPtr& stream, const std::string& format) const = 0;
    virtual boost::shared_ptr<audio_decoder> create_audio_decoder(const audio_decoder_info& info) const = 0;
    virtual video_decoder_ptr create_video_decoder(const video_decoder_info& info) const = 0;
    virtual boost::shared_ptr<picture_convert> create_picture_convert(int src_width, int src_height,
                                                                      orv_pixel_format_t src_pix_fmt,
                                                                      int dst_width, int dst_height,
                                                                      orv_pixel_format_t dst_pix_fmt,
                                                                      int flags) const = 0;
    // A deep copy of any frame, in FFmpeg's own picture layout.
    virtual video_data_ptr copy_video(const video_data::Impl& source) const = 0;
    // `container` is FFmpeg's short name ("mp4"; "" guesses from the path).
    virtual boost::shared_ptr<media_muxer> create_muxer(const std::string& container, const std::string& path,
                                                        const std::vector<void*>& codec_contexts) const = 0;
    virtual video_encoder_queue::Impl* create_video_encoder(
        const boost::shared_ptr<const media_settings>& settings) const = 0;
    virtual audio_encoder_queue::Impl* create_audio_encoder(
        const boost::shared_ptr<const media_settings>& settings) const = 0;
    virtual audio_convert_ptr create_resampler(const boost::shared_ptr<const audio_format>& input,
                                              const boost::shared_ptr<const audio_format>& output) const = 0;

    // Face detection, with the results of facedetect_api.h.
    virtual int facedetect_create_context(orvane_facedetect_context** context, const char* cascadeXml) const = 0;
    virtual int facedetect_destroy_context(orvane_facedetect_context** context) const = 0;
    virtual int facedetect_routine(orvane_facedetect_context* context, unsigned char* gray, int width, int height,
                                   double* x, double* y) const = 0;
};

// The media library could not be loaded; the message says which file and why.
using media_library_error = on_demand_library_error;

// Loads `path` and returns its table; throws media_library_error.
const media_library& load_media_library(const std::string& path);

// The library beside liborvane.so, loaded on the first call and kept; a
// failure is logged once and thrown by this and every later call.
const media_library& the_media_library();

} // namespace orvane::media
