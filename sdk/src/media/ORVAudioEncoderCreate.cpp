/*
 * Forwards every audio_encoder_queue call to its implementation and creates encoders by name
 * through the audio encoder factory. Before the factory sees the settings, the audio format is
 * folded into a copy of them.
 */
#include "media/ORVEncoderFactory.h"

#include "orvane/media/audio_format.h"
#include "orvane/media/media_settings.h"

namespace orvane::media {

// Explicit instantiation, so the factory template's members for audio encoders are emitted in this
// translation unit.
template class encoder_factory<audio_encoder_queue, audio_encoder_queue::Impl, media_settings>;

audio_encoder_queue::error::error(const std::string& text) { message_ = "audio encoder: " + text; }

audio_encoder_queue::~audio_encoder_queue() { delete impl_; }

void audio_encoder_queue::open() { impl_->open(); }
void audio_encoder_queue::send_audio(const block_ptr& block) { impl_->send_audio(block); }
void audio_encoder_queue::send_audio(const timed_block_ptr& block) { impl_->send_audio(block); }
// Flushing is a send_audio with a null block; the implementation is what tells that apart from
// real data.
void audio_encoder_queue::flush() { impl_->send_audio(block_ptr()); }
media_packet_ptr audio_encoder_queue::receive_packet() { return impl_->receive_packet(); }
audio_encoder_queue::extra_data_ptr audio_encoder_queue::get_extra_data() const { return impl_->get_extra_data(); }
void* audio_encoder_queue::get_private_data() const { return impl_->get_private_data(); }
boost::shared_ptr<audio_format> audio_encoder_queue::get_audio_format() const { return impl_->get_audio_format(); }

boost::shared_ptr<audio_encoder_queue> audio_encoder_creator::create(
    const std::string& name, const boost::shared_ptr<const audio_format>& format,
    const boost::shared_ptr<const media_settings>& settings)
{
    // The caller's name is mapped to its registered form before lookup, so the factory only ever
    // sees registered names.
    const std::string registered = registered_encoder_name(name);
    // The format's values replace same-named keys of the caller, in a copy.
    auto encoderSettings = media_settings::create(settings);
    if (format)
        encoderSettings->apply_from(audio_format::serialize(format));
    return audio_encoder_factory::get().create(registered, encoderSettings);
}

} // namespace orvane::media
