// The creators of the SDK's FFmpeg objects, which load the media library on
// their first use and ask it for the object, and the facades' own members
// (kept in the SDK, which throws, catches and deletes those objects).
#include "media/media_library.h"

#include "orvane/encoding.h"

#include <boost/throw_exception.hpp>

namespace orvane::media {

file_info_general::~file_info_general() { delete impl_; }

// The stored name is UTF-8 and is widened for the caller.
std::wstring file_info_general::get_file_name() const { return utf8_to_wstring(impl_->get_file_name()); }

stream_info::~stream_info() { delete impl_; }

media_splitter::~media_splitter() { delete impl_; }

media_splitter_ptr media_splitter_creator::create(const char* path)
{
    // The first create of any kind loads the media library; a failed load is thrown from here and
    // from every later create.
    return the_media_library().create_splitter(path);
}

media_splitter_ptr media_splitter_creator::create(const InputStreamPtr& stream, const std::string& format)
{
    return the_media_library().create_splitter(stream, format);
}

boost::shared_ptr<audio_decoder> audio_decoder::create(const audio_decoder_info* info)
{
    if (!info)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    // Only a codec base of 0 is decoded through the media library; any other base gives a null
    // decoder rather than an error.
    if (info->get_codec_base() != 0)
        return nullptr;
    return the_media_library().create_audio_decoder(*info);
}

// The additional settings are not used.
video_decoder_ptr video_decoder_creator::create(const video_decoder_info* info, const additional_settings*)
{
    if (!info)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    if (info->get_codec_base() != 0)
        return nullptr;
    return the_media_library().create_video_decoder(*info);
}

picture_convert::~picture_convert() { delete impl_; }

// Converts through the implementation the media library made.
boost::shared_ptr<video_data> picture_convert::convert(const boost::shared_ptr<video_data>& frame)
{
    return impl_->convert(frame);
}

boost::shared_ptr<picture_convert> picture_convert_creator::create(int src_width, int src_height,
                                                                   orv_pixel_format_t src_pix_fmt, int dst_width,
                                                                   int dst_height, orv_pixel_format_t dst_pix_fmt,
                                                                   int flags)
{
    // The arguments pass unchanged to the library, which builds the converter.
    return the_media_library().create_picture_convert(src_width, src_height, src_pix_fmt, dst_width, dst_height,
                                                      dst_pix_fmt, flags);
}

video_data::~video_data() { delete impl_; }

// The deep copy is made by the loaded media library, in its own picture layout.
video_data_ptr video_data::Impl::duplicate() const { return the_media_library().copy_video(*this); }

} // namespace orvane::media
