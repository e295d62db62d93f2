/*
 * Maps sample formats to names, bit depths and planarity through one table indexed by the format
 * number. Defines audio_format as an immutable value held in an Impl. It can be built from
 * numbers, another format, decoder info or media_settings, and serialize writes the same four keys
 * back. Sizes and alignment are derived from the table's bit depth and the channel count.
 */
#include "orvane/media/audio_format.h"

#include "orvane/media/decoder.h"
#include "orvane/media/media_settings.h"

#include <boost/lexical_cast.hpp>
#include <boost/make_shared.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace orvane::media {

namespace {

// Name, bits per sample for one channel, and whether channels are stored in separate planes.
struct sample_format_row {
    const char* name;
    int bits;
    bool planar;
};

// Indexed by the sample-format number 0..9.
constexpr sample_format_row sampleFormats[] = {
    {"U8", 8, false},  {"S16", 16, false},  {"S32", 32, false},  {"FLT", 32, false},
    {"DBL", 64, false}, {"U8P", 8, true},   {"S16P", 16, true},  {"S32P", 32, true},
    {"FLTP", 32, true}, {"DBLP", 64, true},
};

const sample_format_row* sampleFormatRow(orv_sample_format_t format)
{
    // Out-of-range numbers, including orv_sample_fmt_none if it is negative, get no row, and every
    // lookup helper below handles that case.
    if (format < 0 || format >= static_cast<int>(std::size(sampleFormats)))
        return nullptr;
    return &sampleFormats[format];
}

// An optional sign, then decimal digits only: "3", "+3", "-3".
int64_t parseChannelLayout(const std::string& text)
{
    // An empty or absent layout means 0.
    if (text.empty())
        return 0;
    const bool negative = text[0] == '-';
    const std::string digits = (text[0] == '-' || text[0] == '+') ? text.substr(1) : text;
    // Anything but digits after the sign throws the same bad_lexical_cast that a failed conversion
    // throws.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        boost::throw_exception(boost::bad_lexical_cast(typeid(std::string), typeid(int64_t)));
    const auto magnitude = boost::lexical_cast<uint64_t>(digits);
    // The negative case is computed in unsigned arithmetic and cast back: "-3" gives magnitude 3,
    // so 0 - 3 wraps and casts to -3.
    return negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
}

} // namespace

orv_sample_format_t audio_sample_format(const char* name)
{
    // The match is exact and case-sensitive, and the table position is the format number. A null
    // or unknown name gives orv_sample_fmt_none.
    if (!name)
        return orv_sample_fmt_none;
    for (size_t i = 0; i < std::size(sampleFormats); ++i)
        if (std::strcmp(sampleFormats[i].name, name) == 0)
            return static_cast<orv_sample_format_t>(i);
    return orv_sample_fmt_none;
}

orv_sample_format_t audio_sample_format(const std::string& name) { return audio_sample_format(name.c_str()); }

std::string audio_sample_format(orv_sample_format_t format)
{
    const sample_format_row* row = sampleFormatRow(format);
    // Unknown formats give an empty name, which audio_sample_format(name) maps back to
    // orv_sample_fmt_none.
    return row ? row->name : "";
}

int audio_sample_format_bits(orv_sample_format_t format)
{
    const sample_format_row* row = sampleFormatRow(format);
    // A result of -1 marks an unknown format. get_sample_align and size_bytes both test for it.
    return row ? row->bits : -1;
}

bool audio_sample_format_planar(orv_sample_format_t format)
{
    const sample_format_row* row = sampleFormatRow(format);
    return row && row->planar;
}

class audio_format::Impl : private impl_base {
public:
    Impl(orv_sample_format_t format, int64_t layout, int channels, int rate)
        : sample_format(format), channel_layout(layout), channels_count(channels), sample_rate(rate) {}

    orv_sample_format_t sample_format;
    int64_t channel_layout;
    int channels_count;
    int sample_rate;
};

// The keys shared by serialize and create(settings). They let a format round-trip through
// media_settings and let encoder settings pick it up.
const std::string audio_format::optSampleRate = "audio-sample-rate";
const std::string audio_format::optSampleFormat = "audio-sample-format";
const std::string audio_format::optChannelsCount = "audio-channels-count";
const std::string audio_format::optChannelLayout = "audio-channel-layout";

audio_format::invalid_format::invalid_format() { message_ = "invalid audio format"; }

audio_format::audio_format(Impl* impl) : impl_(impl) {}
audio_format::~audio_format() { delete impl_; }

audio_format_ptr audio_format::create(int sample_rate, orv_sample_format_t sample_format,
                                      int channels_count, int64_t channel_layout)
{
    // The local subclass gives make_shared a constructor that forwards the new Impl.
    // audio_format's destructor then deletes it.
    struct made : audio_format {
        explicit made(Impl* impl) : audio_format(impl) {}
    };
    return boost::make_shared<made>(new Impl(sample_format, channel_layout, channels_count, sample_rate));
}

audio_format_ptr audio_format::create(int sample_rate, orv_sample_format_t sample_format, int channels_count)
{
    // A layout of 0 is the value also used for an empty layout string.
    return create(sample_rate, sample_format, channels_count, 0);
}

audio_format_ptr audio_format::create(const boost::shared_ptr<const audio_format>& other)
{
    if (!other)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    return other->duplicate();
}

audio_format_ptr audio_format::create(const audio_decoder_info* info)
{
    if (!info)
        BOOST_THROW_EXCEPTION(errors::invalid_pointer());
    return create(info->get_sample_rate(), info->get_sample_format(), info->get_channels_count(),
                  info->get_channel_layout());
}

audio_format_ptr audio_format::create(const boost::shared_ptr<const media_settings>& settings)
{
    // Parameters are read from a copy. An unknown sample-format name becomes orv_sample_fmt_none,
    // and an empty layout string becomes 0.
    const auto copy = media_settings::create(settings);
    const int sampleRate = copy->get_param<int>(optSampleRate);
    const orv_sample_format_t sampleFormat = audio_sample_format(copy->get_param(optSampleFormat));
    const int channels = copy->get_param<int>(optChannelsCount);
    const int64_t layout = parseChannelLayout(copy->get_param(optChannelLayout));
    return create(sampleRate, sampleFormat, channels, layout);
}

boost::shared_ptr<media_settings> audio_format::serialize(const boost::shared_ptr<const audio_format>& format)
{
    auto settings = media_settings::create();
    // A null format gives empty settings rather than throwing.
    if (!format)
        return settings;
    return settings->set_param<int>(optSampleRate, format->get_sample_rate())
        ->set_param(optSampleFormat, audio_sample_format(format->get_sample_format()))
        ->set_param<int>(optChannelsCount, format->get_channels_count())
        ->set_param<int64_t>(optChannelLayout, format->get_channel_layout());
}

audio_format_ptr audio_format::duplicate() const
{
    return create(impl_->sample_rate, impl_->sample_format, impl_->channels_count, impl_->channel_layout);
}

orv_sample_format_t audio_format::get_sample_format() const { return impl_->sample_format; }
int64_t audio_format::get_channel_layout() const { return impl_->channel_layout; }
int audio_format::get_channels_count() const { return impl_->channels_count; }
int audio_format::get_sample_rate() const { return impl_->sample_rate; }
int audio_format::get_bits_per_sample() const { return audio_sample_format_bits(impl_->sample_format); }

int audio_format::get_sample_align() const
{
    const int bits = get_bits_per_sample();
    // Bytes for one frame across all channels: S16 stereo gives 16 / 8 * 2 = 4, and an unknown
    // format gives 0.
    return bits < 0 ? 0 : bits / 8 * impl_->channels_count;
}

size_t audio_format::size_bytes(const boost::shared_ptr<const audio_format>& format, size_t samples)
{
    const int bits = format->get_bits_per_sample();
    if (bits < 0 || format->get_channels_count() < 0)
        return 0;
    // Example: 1024 samples of FLT stereo give 1024 * 32 / 8 * 2 = 8192 bytes. An unknown format
    // or negative channel count gives 0.
    return samples * static_cast<size_t>(bits) / 8 * static_cast<size_t>(format->get_channels_count());
}

} // namespace orvane::media
