/*
 * Plays the first audio stream of a file. The splitter reads packets, only those of the chosen
 * stream are queued, and the decoder and converter turn them into the requested format. read_audio
 * goes through the shared demuxed-reading helper, which advances position. Looping rewinds the
 * splitter at end of file, and seek rebuilds the decoder and clears queued data.
 */
#include "media/ORVDemuxedReading.h"
#include "orvane/media/audio_track.h"

#include <cmath>

namespace orvane::media {

struct audio_track_file::state {
    media_splitter_ptr splitter;
    boost::shared_ptr<audio_decoder_info> decoder_info;
    audio_format_ptr format;
    audio_decoder_ptr decoder;
    audio_convert_ptr converter;
    int stream_index = -1;
    packet_queue packets;
    double position = 0;
    double duration = 0;
    bool end = false;
    bool loop = false;
    bool rewound = false;   // rewound to the start and no packet read since

    // Returns true after reading a packet of any stream, queuing it only when it belongs to the
    // audio stream. Returns false once the file is over for good.
    bool read_next_packet()
    {
        if (end)
            return false;
        for (;;) {
            if (media_packet_ptr packet = splitter->read_packet()) {
                rewound = false;
                if (packet->get_stream_index() == stream_index)
                    packets.push(std::move(packet));
                return true;
            }
            // A looping file that gives nothing right after a rewind is empty.
            if (!loop || rewound) {
                end = true;
                return false;
            }
            // Rewinding only when looping, and at most once without a packet in between, keeps an
            // empty file from spinning forever.
            splitter->seek(0);
            // The codec's state belongs to the end of the file, not its start.
            decoder->reset();
            rewound = true;
        }
    }

    media_packet_ptr read_audio_packet()
    {
        // take_packet pops queued packets and calls read_next_packet when it needs more.
        return take_packet(packets, [this] { return read_next_packet(); });
    }
};

namespace {

// Any failure of the demuxer while opening: a missing or unreadable file
// fails the same way whichever call noticed it.
template <typename Step>
auto demuxed(Step step)
{
    try {
        return step();
    } catch (const audio_track_file::error&) {
        throw;
    } catch (const std::exception&) {
        BOOST_THROW_EXCEPTION(audio_track_file::error("media_splitter fail"));
    }
}

} // namespace

audio_track_file::audio_track_file(const std::string& path, const boost::shared_ptr<const audio_format>& format,
                                   bool loop)
    : state_(std::make_unique<state>())
{
    state& s = *state_;
    s.loop = loop;
    s.splitter = demuxed([&] { return media_splitter_creator::create(path.c_str()); });
    const stream_info_ptr stream = demuxed([&] {
        const unsigned int count = s.splitter->get_file_info()->get_streams_count();
        for (unsigned int i = 0; i < count; ++i) {
            stream_info_ptr candidate = s.splitter->get_stream_info(i);
            // The first audio stream in index order wins, and other streams are later dropped in
            // read_next_packet.
            if (candidate->get_decoder_info()->get_codec_type() == orv_media_type_audio)
                return candidate;
        }
        return stream_info_ptr();
    });
    if (!stream)
        BOOST_THROW_EXCEPTION(error("no audio"));
    s.stream_index = stream->get_index();
    s.decoder_info = boost::dynamic_pointer_cast<audio_decoder_info>(stream->get_decoder_info());
    s.decoder = audio_decoder::create(s.decoder_info.get());
    const audio_format_ptr decoder_format = audio_format::create(s.decoder_info.get());
    // The output format is the caller's copy or, with none, the decoder's own. The converter maps
    // decoder output into it.
    s.format = format ? audio_format::create(format) : decoder_format->clone();
    s.converter = audio_convert_utils::create_resample_convert(s.format, decoder_format);
    s.duration = stream_duration_ms(*stream);
}

audio_track_file::~audio_track_file() = default;

double audio_track_file::get_duration() const { return state_->duration; }
double audio_track_file::get_current_pos() const { return state_->position; }
boost::shared_ptr<audio_format> audio_track_file::get_audio_format() const { return state_->format; }

audio_data_timed_ptr audio_track_file::read_audio(double length)
{
    state& s = *state_;
    return read_converted_audio(*s.converter, *s.decoder, [&s] { return s.read_audio_packet(); }, length,
                                s.position);
}

double audio_track_file::skip(double length)
{
    // Skipping decodes and discards, so the position moves as reading would move it.
    read_audio(length);
    return state_->position;
}

double audio_track_file::seek(double position)
{
    state& s = *state_;
    // Queued packets, converter contents and decoder state all belong to the old position. Keeping
    // any of them would mix old audio into the new position.
    s.packets.clear();
    drain(*s.converter);
    s.decoder = audio_decoder::create(s.decoder_info.get());

    const orv_rational_t tb = s.splitter->get_file_info()->get_time_base();
    double p = std::max(0.0, position);
    // Looping positions wrap: with duration 10000 and position 25000, p becomes 5000. Without
    // looping, p is capped at the duration.
    if (s.loop && s.duration > 0)
        p -= s.duration * std::floor(p / s.duration);
    else if (p > s.duration)
        p = s.duration;
    // A zero time-base numerator returns 0 before any seek, though the queues have already been
    // cleared.
    if (tb.num == 0)
        return 0;
    // The requested position is stored, not the wrapped one.
    s.position = position;
    // Milliseconds become time-base units: p = 5000 with a 1/90000 base gives 5 * 90000 = 450000.
    s.splitter->seek(static_cast<int64_t>(p / 1000 * tb.den / tb.num));
    s.end = false;
    s.rewound = false;
    return position;
}

} // namespace orvane::media
