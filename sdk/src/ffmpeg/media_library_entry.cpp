// The one entry point of liborvane_media.so: the table of its creators.
#include "media/media_library.h"

#include "ffmpeg/ORVFFMPEGAudioEncoder.h"
#include "ffmpeg/ORVFFMPEGVideoEncoder.h"
#include "ffmpeg/ORVFFMediaMuxer.h"
#include "ffmpeg/ORVFFMediaSplitter.h"
#include "ffmpeg/ORVFFPictureConvert.h"
#include "ffmpeg/ORVFFVideoData.h"
#include "slideshow2/facedetect_api.h"

#include <boost/make_shared.hpp>

namespace orvane::media {

boost::shared_ptr<audio_decoder> create_ff_audio_decoder(const audio_decoder_info& info);
video_decoder_ptr create_ff_video_decoder(const video_decoder_info& info);

namespace {

class ffmpeg_media_library final : public media_library {
public:
    media_splitter_ptr create_splitter(const char* path) const override
    {
        return boost::make_shared<ff_media_splitter>(path);
    }
    media_splitter_ptr create_splitter(const InputStreamPtr& stream, const std::string& format) const override
    {
        return boost::make_shared<ff_media_splitter>(stream, format);
    }
    boost::shared_ptr<audio_decoder> create_audio_decoder(const audio_decoder_info& info) const override
    {
        return create_ff_audio_decoder(info);
    }
    video_decoder_ptr create_video_decoder(const video_decoder_info& info) const override
    {
        return create_ff_video_decoder(info);
    }
    boost::shared_ptr<picture_convert> create_picture_convert(int src_width, int src_height,
                                                              orv_pixel_format_t src_pix_fmt, int dst_width,
                                                              int dst_height, orv_pixel_format_t dst_pix_fmt,
                                                              int flags) const override
    {
        return boost::make_shared<swscale_picture_convert>(src_width, src_height, src_pix_fmt, dst_width,
                                                           dst_height, dst_pix_fmt, flags);
    }
    video_data_ptr copy_video(const video_data::Impl& source) const override
    {
        return boost::make_shared<ff_video_data>(&source);
    }
    boost::shared_ptr<media_muxer> create_muxer(const std::string& container, const std::string& path,
                                                const std::vector<void*>& codec_contexts) const override
    {
        return boost::make_shared<ff_simple_media_muxer>(container, path, codec_contexts);
    }
    video_encoder_queue::Impl* create_video_encoder(
        const boost::shared_ptr<const media_settings>& settings) const override
    {
        return new ffmpeg_video_encoder(settings);
    }
    audio_encoder_queue::Impl* create_audio_encoder(
        const boost::shared_ptr<const media_settings>& settings) const override
    {
        return new ffmpeg_audio_encoder(settings);
    }
    audio_convert_ptr create_resampler(const boost::shared_ptr<const audio_format>& input,
                                      const boost::shared_ptr<const audio_format>& output) const override
    {
        return boost::make_shared<ff_swresample>(input, output);
    }
    int facedetect_create_context(orvane_facedetect_context** context, const char* cascadeXml) const override
    {
        return orvane_facedetect_create_context(context, cascadeXml);
    }
    int facedetect_destroy_context(orvane_facedetect_context** context) const override
    {
        return orvane_facedetect_destroy_context(context);
    }
    int facedetect_routine(orvane_facedetect_context* context, unsigned char* gray, int width, int height,
                           double* x, double* y) const override
    {
        return orvane_facedetect_routine(context, gray, width, height, x, y);
    }
};

} // namespace

} // namespace orvane::media

extern "C" __attribute__((visibility("default"))) const void* orvane_media_library()
{
    static const orvane::media::ffmpeg_media_library table;
    // The loader casts back to the table's own type.
    return static_cast<const orvane::media::media_library*>(&table);
}
