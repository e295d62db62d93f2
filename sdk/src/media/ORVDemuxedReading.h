#pragma once
// The reading steps that the file audio track and the media file source
// share: packets of one stream taken from its queue, demuxing on the
// caller's thread while the queue is empty, and decoded audio gathered in a
// converter until a block of the asked length can be handed out.

#include "orvane/media/audio_buffer.h"
#include "orvane/media/decoder.h"
#include "orvane/media/media_source.h"
#include "orvane/media/media_splitter.h"
#include "orvane/utils/concurrent_queue.h"

#include <boost/make_shared.hpp>

#include <algorithm>

namespace orvane::media {

using packet_queue = utils::concurrent_queue<media_packet_ptr>;

// The queue's front packet; while the queue is empty `read_next` demuxes one
// more packet (returning false at the end). Empty at the end.
template <typename ReadNext>
media_packet_ptr take_packet(packet_queue& queue, ReadNext read_next)
{
    for (;;) {
        media_packet_ptr packet;
        if (queue.try_pop(packet))
            return packet;
        if (!read_next())
            return nullptr;
    }
}

// round(rate x length / 1000) samples: decodes packets from `next_packet`
// into `converter` until it holds that many or the packets run out, then
// hands out up to that many at `position`, which advances by the block's
// duration. Empty when nothing is left (or the length rounds to 0 samples).
template <typename NextPacket>
audio_data_timed_ptr read_converted_audio(audio_convert& converter, audio_decoder& decoder, NextPacket next_packet,
                                          double length, double& position)
{
    const int rate = converter.get_output_audio_format()->get_sample_rate();
    const int wanted = static_cast<int>(rate * (length / 1000) + 0.5);
    while (converter.get_samples_count() < wanted) {
        media_packet_ptr packet = next_packet();
        if (!packet)
            break;
        audio_data_timed_ptr decoded = decoder.decode_timed(packet);
        if (decoded && decoded->data && decoded->data->get_samples_count() > 0)
            converter.push_back(decoded->data.get());
    }
    if (std::min(wanted, converter.get_samples_count()) <= 0)
        return nullptr;
    audio_data_ptr samples = converter.pop_front(wanted);
    const double duration = samples->get_samples_count() * 1000.0 / rate;
    auto block = boost::make_shared<audio_data_timed>(audio_data_timed{samples, duration, position});
    position += duration;
    return block;
}

// A stream's length in milliseconds (0 without a time base).
inline double stream_duration_ms(const stream_info& stream)
{
    const orv_rational_t tb = stream.get_time_base();
    return tb.den == 0 ? 0.0 : static_cast<double>(stream.get_duration()) * tb.num / tb.den * 1000;
}

// Drops every sample the converter holds.
inline void drain(audio_convert& converter) { converter.pop_front(converter.get_samples_count()); }

} // namespace orvane::media
