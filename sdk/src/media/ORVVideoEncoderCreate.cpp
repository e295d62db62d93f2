/*
 * Defines the video encoder queue's out-of-line members, which hand every call to the Impl the
 * queue owns and deletes, and the creator overloads. Every create overload ends in the one taking
 * a name and settings, which maps the name through registered_encoder_name and asks the encoder
 * factory singleton for the queue.
 */
#include "media/ORVEncoderFactory.h"

#include "orvane/media/media_settings.h"

namespace orvane::media {

// Explicit instantiation of the factory template for this queue, its Impl and the settings type,
// so that code is emitted here.
template class encoder_factory<video_encoder_queue, video_encoder_queue::Impl, media_settings>;

void video_encoder_queue::Impl::send_video(const timed_frame_ptr& block)
{
    // A null timed frame is dropped here; only the data of a non-null one reaches the frame
    // overload.
    if (block)
        send_video(frame_ptr(block->data));
}

void* video_encoder_queue::Impl::get_private_data() { return nullptr; }

video_encoder_queue::error::error(const std::string& text) { message_ = "video encoder: " + text; }

video_encoder_queue::~video_encoder_queue() { delete impl_; }

void video_encoder_queue::open() { impl_->open(); }
void video_encoder_queue::send_video(const frame_ptr& frame) { impl_->send_video(frame); }
void video_encoder_queue::send_video(const timed_frame_ptr& block) { impl_->send_video(block); }
media_packet_ptr video_encoder_queue::receive_packet() { return impl_->receive_packet(); }
void* video_encoder_queue::get_private_data() const { return impl_->get_private_data(); }

boost::shared_ptr<video_encoder_queue> video_encoder_creator::create(
    const std::string& name, const boost::shared_ptr<const media_settings>& settings)
{
    return video_encoder_factory::get().create(registered_encoder_name(name), settings);
}

boost::shared_ptr<video_encoder_queue> video_encoder_creator::create(
    const char* name, const boost::shared_ptr<const media_settings>& settings)
{
    return create(std::string(name), settings);
}

boost::shared_ptr<video_encoder_queue> video_encoder_creator::create(
    const boost::shared_ptr<const media_settings>& settings)
{
    // The encoder name is read from the settings' video_encoder parameter, so settings must not be
    // null on this path.
    return create(settings->get_param("video_encoder"), settings);
}

boost::shared_ptr<video_encoder_queue> video_encoder_creator::create(const char* name)
{
    // An empty settings pointer is passed on, so the factory gets no settings at all.
    return create(std::string(name), boost::shared_ptr<const media_settings>());
}

} // namespace orvane::media
